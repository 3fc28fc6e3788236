/*
 * Opens, reads, loads and frees plug-in libraries through file descriptors, so that the file that
 * was checked is the one loaded even if its path comes to name another. Open checks the folder and
 * the file and leaves a descriptor in a File; Size and ReadFromStart work on that descriptor, and
 * LoadLibrary hands the same one to the dynamic loader. Symbol and FreeLibrary then take the
 * resulting module.
 */
#include "hxr5_plugin_system.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hxr5_plugin_support.h"

namespace {

// Tests the group and other write bits: mode 0775 gives true, 0755 gives false.
bool WritableByOthers(const struct stat& facts) { return (facts.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// dlerror's text of the last failure of this thread.
std::string LoaderError() {
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

}  // namespace

HXR5PluginSystem::File::~File() {
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

bool HXR5PluginSystem::File::Size(int64_t& size) const {
    struct stat facts;
    if (mDescriptor < 0 || ::fstat(mDescriptor, &facts) != 0)
        return false;
    size = facts.st_size;
    return true;
}

// Reads at explicit offsets, so the descriptor's own file position does not move. True with got
// below count means the file ended early: asking for 4096 bytes of a 100-byte file gives true and
// got = 100.
bool HXR5PluginSystem::File::ReadFromStart(void* buffer, uint64_t count, uint64_t& got) const {
    got = 0;
    if (mDescriptor < 0)
        return false;
    char* out = static_cast<char*>(buffer);
    while (got < count) {
        const ssize_t n = ::pread(mDescriptor, out + got, count - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<uint64_t>(n);
    }
    return true;
}

HXR5PluginSystem::OpenFailure HXR5PluginSystem::Open(const std::string& path, File& file, std::string& detail) {
    detail.clear();
    const size_t slash = path.rfind('/');
    // "b/a.so" gives folder "b", "/a.so" gives "/", and a bare "a.so" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) {
        detail = systemErrorText(uint32_t(errno));
        return OpenFailure::CannotOpen;
    }
    // The folder is checked on its descriptor and the file is opened relative to that same
    // descriptor, so a folder swapped in under the same path meanwhile is not used.
    struct stat facts;
    const bool folderKnown = ::fstat(folderDescriptor, &facts) == 0;
    if (!folderKnown || WritableByOthers(facts)) {
        ::close(folderDescriptor);
        return folderKnown ? OpenFailure::FolderWritable : OpenFailure::CannotOpen;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hold the open.
    const int descriptor = ::openat(folderDescriptor, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Saved before the close below, which may overwrite errno.
    const int openError = errno;
    ::close(folderDescriptor);
    if (descriptor < 0) {
        detail = systemErrorText(uint32_t(openError));
        // With O_NOFOLLOW a symbolic link as the last path component fails with ELOOP.
        return openError == ELOOP ? OpenFailure::SymbolicLink : OpenFailure::CannotOpen;
    }
    OpenFailure failure = OpenFailure::None;
    if (::fstat(descriptor, &facts) != 0) {
        detail = systemErrorText(uint32_t(errno));
        failure = OpenFailure::CannotOpen;
    } else if (!S_ISREG(facts.st_mode)) {
        failure = OpenFailure::NotRegular;
    } else if (WritableByOthers(facts)) {
        failure = OpenFailure::WritableByOthers;
    }
    if (failure != OpenFailure::None) {
        ::close(descriptor);
        return failure;
    }
    ::fcntl(descriptor, F_SETFL, 0);
    // The caller's earlier descriptor is replaced only once the new file has passed the checks;
    // after a failure it is still in place.
    if (file.mDescriptor >= 0)
        ::close(file.mDescriptor);
    file.mDescriptor = descriptor;
    return OpenFailure::None;
}

HXR5PluginSystem::Module HXR5PluginSystem::LoadLibrary(File& file, std::string& error) {
    if (file.mDescriptor < 0) {
        error = "no open file";
        return nullptr;
    }
    // The loader gets the descriptor's name under /proc, not the plug-in's path, so the path is
    // not looked up a second time.
    const std::string name = "/proc/self/fd/" + std::to_string(file.mDescriptor);
    ::dlerror();
    // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded later.
    Module module = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        error = LoaderError();
        return nullptr;
    }
    // Clearing the field stops the File destructor from closing the descriptor. Its number is part
    // of the library's name, and a closed number could be given to another file.
    file.mDescriptor = -1;  // kept open: see the header
    return module;
}

void HXR5PluginSystem::FreeLibrary(Module module) {
    if (module)
        ::dlclose(module);
}

void* HXR5PluginSystem::Symbol(Module module, const std::string& name, std::string& error) {
    if (!module || name.empty()) {
        error = "no module or no name";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(module, name.c_str());
    if (!address)
        error = LoaderError();
    return address;
}
