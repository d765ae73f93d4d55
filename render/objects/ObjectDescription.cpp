/*
 * Out-of-line special members of CollectedFileLink, defined where DS_ImageFileLink is a complete
 * type so its unique_ptr can be moved and destroyed.
 */
#include "render/objects/ObjectDescription.h"

#include "render/resources/FileLink.h"

CollectedFileLink::CollectedFileLink() = default;

CollectedFileLink::CollectedFileLink(std::unique_ptr<DS_ImageFileLink> link, COLORREF colour)
    : link(std::move(link)), colour(colour)
{
}

CollectedFileLink::CollectedFileLink(CollectedFileLink&&) noexcept = default;
CollectedFileLink& CollectedFileLink::operator=(CollectedFileLink&&) noexcept = default;
CollectedFileLink::~CollectedFileLink() = default;
