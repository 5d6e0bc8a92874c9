// Apple's message send, declared without a prototype: callers cast it to the method's type.
#pragma once

#include <objc/runtime.h>

extern "C" void objc_msgSend(void);
