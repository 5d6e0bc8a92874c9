// The few declarations of Apple's Objective-C runtime that the platform layer uses, with Apple's
// signatures, so that its macOS branch compiles on other systems. Never linked.
#pragma once

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;

extern "C" {
Class objc_getClass(const char* name);
SEL sel_registerName(const char* str);
}
