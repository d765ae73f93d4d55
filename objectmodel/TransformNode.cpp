/*
 * Copies transform nodes and updates them over the tree of nodes. A copy keeps the child pointer
 * list but drops the animation controller. UpdateWorld works depth-first, where each node's world
 * matrix becomes the parent's input for its children. RestartAnimations walks the same list in the
 * same way.
 */
#include "objectmodel/TransformNode.h"

#include <algorithm>

#include "platform/math/MathFunctions.h"

TransformNode::TransformNode(const TransformNode& other)
    : world(other.world),
      local(other.local),
      boundingRadius(other.boundingRadius),
      boundingCenter(other.boundingCenter),
      cullCounterClockwise(other.cullCounterClockwise),
      m_children(other.m_children)
{
}

TransformNode& TransformNode::operator=(const TransformNode& other)
{
    if (this == &other)
        return *this;
    world = other.world;
    local = other.local;
    boundingRadius = other.boundingRadius;
    boundingCenter = other.boundingCenter;
    cullCounterClockwise = other.cullCounterClockwise;
    m_children = other.m_children;
    // The destination's previous controller is deleted, and no controller is copied across.
    m_animation.reset();
    return *this;
}

void TransformNode::UpdateWorld(const math::Matrix* parent)
{
    if (m_animation)
        m_animation->Apply(*this);
    else
        world = local;
    if (parent)
        math::MatrixMultiply(&world, world, *parent);
    for (TransformNode* child : m_children)
        child->UpdateWorld(&world);
}

void TransformNode::RestartAnimations()
{
    if (m_animation)
        m_animation->RestartClock();
    for (TransformNode* child : m_children)
        child->RestartAnimations();
}

bool TransformNode::RemoveChild(const TransformNode* child)
{
    // Only the first matching pointer is removed, and any later duplicates stay in the list.
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return false;
    m_children.erase(found);
    return true;
}
