// The player's identifiers, which the compiler's uuid library lacks.
#include <initguid.h>
#include <wmp.h>
