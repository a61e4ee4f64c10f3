#pragma once

namespace engine {

// The browser keeps the player's folder in memory and in IndexedDB; request() copies the memory
// side to IndexedDB. Syncs never overlap: one asked for while another runs follows it, so the last
// write always reaches the disk. Pair it with FileSystem's change hook, which every atomic write
// (temporary file, rename) calls once the rename is done.
class IndexedDbSync {
public:
    void request();
};

}  // namespace engine
