#pragma once
// A function of a library loaded at run time (dlopen), put into a pointer of the type of
// its declaration, e.g. `decltype(&::curl_easy_init)`.

#include <dlfcn.h>

namespace kemo {

// Looks `name` up in `library`; false, and `slot` left as it was, when it is missing.
template <typename Function>
bool resolve_function(void* library, const char* name, Function& slot) {
    void* address = ::dlsym(library, name);
    if (address == nullptr) return false;
    slot = reinterpret_cast<Function>(address);
    return true;
}

}  // namespace kemo
