// Compiled into every program of a sanitised build (not into the test executables, which check
// that an add-in goes when it is unloaded): a library closed with dlclose stays mapped until the
// process ends. LeakSanitizer checks at the exit, after the add-ins, their solver and the GL
// driver have been closed; the frames of a library no longer mapped can be neither named nor
// matched by the suppressions, so a system library's known leak would fail a run that
// succeeded, and what an unloaded add-in's globals held would show as leaked.
#include <dlfcn.h>
#include <link.h>

extern "C" __attribute__((visibility("default"))) int dlclose(void* handle)
{
    using Close = int (*)(void*);
    static const Close close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    // The C library declares the handle never null, but a caller can still pass one: the
    // check stays, and the compiler's remark on it goes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnonnull-compare"
    const bool named = handle != nullptr && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
                       map->l_name != nullptr && map->l_name[0] != '\0';
#pragma GCC diagnostic pop
    if (named) {
        // Marked never to be unmapped; the reference this takes is given back at once.
        if (void* kept = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) close(kept);
    }
    return close(handle);
}
