// Conventional memory: the program's heap, limited to what DOS left free.
#include <cstring>
#include <memory>
#include <new>

#include "pc/state.hpp"

namespace pc {

void HeapFree::operator()(std::uint8_t* p) const {
    if (p == nullptr) return;
    std::allocator<std::uint8_t>{}.deallocate(p, bytes);
    detail::State& s = detail::st();
    if (boot == s.boot_count && s.heap_used >= bytes) s.heap_used -= bytes;
}

HeapBlock alloc(std::size_t bytes) {
    detail::deliver();
    detail::State& s = detail::st();
    const std::size_t n = bytes == 0 ? 1 : bytes;  // every block takes room, even an empty one
    const std::size_t left = s.opt.heap_bytes > s.heap_used ? s.opt.heap_bytes - s.heap_used : 0;
    if (n > left) return HeapBlock(nullptr, HeapFree{});
    std::uint8_t* p = nullptr;
    try {
        p = std::allocator<std::uint8_t>{}.allocate(n);
    } catch (const std::bad_alloc&) {
        return HeapBlock(nullptr, HeapFree{});
    }
    std::memset(p, 0, n);
    s.heap_used += n;
    return HeapBlock(p, HeapFree{n, s.boot_count});
}

}  // namespace pc
