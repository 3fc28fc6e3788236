// HXR5PluginSystem: the operating-system calls of the plug-in machinery:
// opening a plug-in file safely, reading it through its descriptor, and
// loading, searching and freeing the dynamic library behind that same
// descriptor. Linux code in linux/. Safe from any thread.
#pragma once

#include <cstdint>
#include <string>

class HXR5PluginSystem {
public:
    using Module = void*;  // null: none

    // Why a plug-in file was not opened.
    enum class OpenFailure {
        None,
        CannotOpen,        // missing, unreadable, or its folder cannot be opened
        SymbolicLink,      // the final path element is a symbolic link
        NotRegular,        // a folder, device, pipe or socket
        WritableByOthers,  // group or others may write the file
        FolderWritable,    // group or others may write its folder
    };

    // An open plug-in file; closes its descriptor when destroyed unless the
    // descriptor went to a loaded library.
    class File {
    public:
        File() = default;
        ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        bool IsOpen() const { return mDescriptor >= 0; }
        // Size in bytes from the open descriptor; false when unknown.
        bool Size(int64_t& size) const;
        // Reads up to count bytes from the start; got receives how many.
        bool ReadFromStart(void* buffer, uint64_t count, uint64_t& got) const;

    private:
        friend class HXR5PluginSystem;
        int mDescriptor = -1;
    };

    // Opens path (a folder, "/" and a plain file name) for reading: the folder
    // is opened first and must not be writable by group or others, then the
    // file inside that same folder, without following a symbolic link; it
    // must be a regular file not writable by group or others. detail receives
    // the system's reason when there is one.
    static OpenFailure Open(const std::string& path, File& file, std::string& detail);

    // Loads the library from the open file itself (never by searching a path:
    // what was read through the descriptor is what runs), with its symbols
    // kept local and resolved at once. The descriptor stays open for the rest
    // of the process, so the name the library is known by is never reused by
    // another file. Null with the loader's reason in error.
    static Module LoadLibrary(File& file, std::string& error);
    static void FreeLibrary(Module module);
    // Null with the reason in error when the module has no such export.
    static void* Symbol(Module module, const std::string& name, std::string& error);
};
