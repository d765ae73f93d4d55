#pragma once
// A read-only view of bytes that keeps what holds them alive: a vector it
// owns, a file mapped into memory, or nothing for bytes that live as long as
// the program (its own resources). Copies share the bytes; a view into part
// of them keeps the whole block alive. The bytes are never written through a
// view, so any number of holders may read them on any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace crt {

class SharedBytes {
public:
    SharedBytes() = default;

    // Takes `bytes` over; they are freed with the last copy.
    static SharedBytes Own(std::vector<std::uint8_t> bytes);
    // Bytes that outlive every holder (the program's own image): nothing
    // is kept alive for them.
    static SharedBytes Lasting(std::span<const std::uint8_t> bytes);
    // `bytes`, kept alive by `owner`.
    static SharedBytes HeldBy(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> Span() const { return m_view; }
    const std::uint8_t* Data() const { return m_view.empty() ? nullptr : m_view.data(); }
    std::size_t Size() const { return m_view.size(); }
    bool IsEmpty() const { return m_view.empty(); }

    // The `count` bytes from `offset`, sharing this view's owner. The range
    // must lie within this view.
    SharedBytes Slice(std::size_t offset, std::size_t count) const;

    // Equal bytes, wherever they are held.
    friend bool operator==(const SharedBytes& a, const SharedBytes& b);

private:
    std::shared_ptr<const void> m_owner;
    std::span<const std::uint8_t> m_view;
};

} // namespace crt
