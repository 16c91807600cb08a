/*
 * Plays sounds through a libcanberra that is looked up at run time. Both play calls go through
 * open(), which fetches the shared function table and creates this object's context on first use,
 * then reuses them. A false result tells the caller that the sound was not started and that it may
 * try something else.
 */
#include "ui/framework/canberra_sound.h"

#include <canberra.h>
#include <dlfcn.h>

#include <mutex>

#include "platform/library_function.h"

namespace kemo {

// The functions of libcanberra the sounds use, each with the type of its declaration.
struct CanberraSound::Library {
    // decltype only reads the header's declarations, so the program gets exact types without
    // linking to the library.
    decltype(&::ca_context_create) create = nullptr;
    decltype(&::ca_context_open) open = nullptr;
    decltype(&::ca_context_change_props) change_props = nullptr;
    decltype(&::ca_context_play) play = nullptr;
    decltype(&::ca_context_destroy) destroy = nullptr;
};

const CanberraSound::Library* CanberraSound::library() {
    // Set only when all five functions were found, so a non-null table has no null entry. A failed
    // load is not tried again, since call_once runs its body once.
    static const Library* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // The system's library by its soname; without it the program plays no sound.
        void* handle = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        static Library f;
        if (resolve_function(handle, "ca_context_create", f.create) &&
            resolve_function(handle, "ca_context_open", f.open) &&
            resolve_function(handle, "ca_context_change_props", f.change_props) &&
            resolve_function(handle, "ca_context_play", f.play) &&
            resolve_function(handle, "ca_context_destroy", f.destroy)) {
            loaded = &f;  // stays loaded: it plays on threads of its own
        } else {
            dlclose(handle);
        }
    });
    return loaded;
}

CanberraSound::~CanberraSound() {
    if (context_ != nullptr) library_->destroy(context_);
}

bool CanberraSound::open() {
    // A non-null context_ has been both created and opened; the failure paths below reset it to
    // keep that true.
    if (context_ != nullptr) return true;
    if (library_ == nullptr) library_ = library();
    if (library_ == nullptr) return false;
    if (library_->create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    library_->change_props(context_, CA_PROP_APPLICATION_NAME, "Tarvo", CA_PROP_APPLICATION_ID,
                           "kemo-client", nullptr);
    if (library_->open(context_) != CA_SUCCESS) {
        // No sound service now; the next sound tries again.
        library_->destroy(context_);
        context_ = nullptr;
        return false;
    }
    return true;
}

bool CanberraSound::play_event(const std::string& event_id) {
    if (!open()) return false;
    // Success means the request was accepted, not that the sound has finished. The null pointer
    // ends the property list.
    return library_->play(context_, 0, CA_PROP_EVENT_ID, event_id.c_str(),
                          CA_PROP_EVENT_DESCRIPTION, "新信息", nullptr) == CA_SUCCESS;
}

bool CanberraSound::play_file(const std::string& path) {
    if (!open()) return false;
    // "volatile" asks the sound service not to keep the file in its cache.
    return library_->play(context_, 0, CA_PROP_MEDIA_FILENAME, path.c_str(),
                          CA_PROP_EVENT_DESCRIPTION, "新信息", CA_PROP_CANBERRA_CACHE_CONTROL,
                          "volatile", nullptr) == CA_SUCCESS;
}

}  // namespace kemo
