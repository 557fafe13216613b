// The player's class and interface identifiers: the compiler's uuid library
// does not hold them, so they are defined here, once for the import.
#include <initguid.h>
#include <wmp.h>
