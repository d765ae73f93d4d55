/*
 * Builds SharedBytes values. Own moves a vector into a shared block and views all of it, Lasting
 * keeps no owner, and both go through HeldBy, which pairs an owner with a span. Slice narrows the
 * span but keeps the same owner, and equality compares bytes only.
 */
#include "platform/crt/SharedBytes.h"

#include <algorithm>
#include <cassert>

namespace crt {

SharedBytes SharedBytes::Own(std::vector<std::uint8_t> bytes)
{
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // The span is taken from the vector after it has moved into the shared block, so it points at
    // the bytes the owner keeps alive.
    const std::span<const std::uint8_t> view(*owned);
    return HeldBy(std::move(owned), view);
}

SharedBytes SharedBytes::Lasting(std::span<const std::uint8_t> bytes)
{
    return HeldBy(nullptr, bytes);
}

SharedBytes SharedBytes::HeldBy(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
{
    SharedBytes shared;
    shared.m_owner = std::move(owner);
    shared.m_view = bytes;
    return shared;
}

SharedBytes SharedBytes::Slice(std::size_t offset, std::size_t count) const
{
    assert(offset <= m_view.size() && count <= m_view.size() - offset);
    return HeldBy(m_owner, m_view.subspan(offset, count));
}

bool operator==(const SharedBytes& a, const SharedBytes& b)
{
    return std::ranges::equal(a.m_view, b.m_view);
}

} // namespace crt
