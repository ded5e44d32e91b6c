// Short English texts of the failure classes and of the error register.
#pragma once

#include <cstdint>

// The text of a failure of the given class; for a device error it is chosen
// by the whole value of the error register. Empty for a class without text.
const char* AtaErrorText(uint8_t errorClass, uint8_t errorRegister);
