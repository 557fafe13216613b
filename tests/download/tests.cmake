# Test executables of download/.
