// WatchSet: descriptors watched for readability through one descriptor of
// the set's own, which is readable while any of them is. A wait that holds
// many descriptors (a server's port and the connections that wait on it)
// hands the run loop's wait that one, however many there are, and asks the
// set which of them are ready only when it is. Level-triggered: a member
// stays ready until what made it so is taken. Use from one thread; a member
// must be removed before its descriptor is closed. Linux code in linux/.
#pragma once

#include <cstddef>
#include <cstdint>

class WatchSet {
public:
    WatchSet();
    ~WatchSet();
    WatchSet(const WatchSet&) = delete;
    WatchSet& operator=(const WatchSet&) = delete;

    // False when the system could not make the set.
    bool valid() const { return fd >= 0; }
    // Readable while a member is (end of stream and errors included).
    int descriptor() const { return fd; }
    // Watches `descriptor`, known by `token` in what ready gives; false when
    // the system refused it.
    bool add(int descriptor, uint64_t token);
    void remove(int descriptor);
    // The tokens of up to `most` members ready now, without waiting; how many.
    size_t ready(uint64_t* tokens, size_t most);

private:
    int fd = -1;
};
