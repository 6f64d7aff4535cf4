/*
 * Keeps the nodes in one process-wide registry that owns the roots, resolves handles and holds
 * removed objects until they are freed. New nodes take a slot and enter the tree through Adopt; a
 * move takes the node out with Detach and puts it back through Adopt. Destroy first tells the
 * components, then releases the slots of the subtree, then parks it in the registry, where
 * FlushDestroyed frees it later.
 */
#include "Platform/Scene/Node.h"

#include <algorithm>
#include <cassert>

namespace Platform::Scene {

// Slots map handles to live nodes; a freed slot's generation moves on, so old handles miss.
struct Node::Registry {
    struct Slot {
        Node* node = nullptr;
        // Starts at 1 because a handle with generation 0 is the empty one.
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used
    std::vector<std::uint32_t> freeSlots;
    // Must stay declared after the slot lists: members are destroyed in reverse order, so roots
    // freed at exit can still release their slots.
    std::vector<std::unique_ptr<Node>> roots;
    // Taken out of the tree, freed by FlushDestroyed.
    std::vector<std::unique_ptr<Node>> destroyedNodes;
    std::vector<std::unique_ptr<Component>> removedComponents;
    std::uint64_t changeSerial = 1;
    // Ids start at 1, so the 0 of an empty ComponentRef matches no attached component.
    std::uint64_t nextComponentId = 1;

    // Reuses the slot freed last before growing the list. The first node gets slot 1 with
    // generation 1; once it is released the slot holds generation 2, so the next node becomes (1,
    // 2) and the old handle (1, 1) misses.
    void Register(Node& node)
    {
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.push_back({});
        }
        slots[index].node = &node;
        node.m_slot = index;
        node.m_generation = slots[index].generation;
    }
    void Release(Node& node)
    {
        Slot& slot = slots[node.m_slot];
        slot.node = nullptr;
        ++slot.generation;
        // After the counter wraps, 0 is skipped, since handles with it read as empty.
        if (slot.generation == 0) slot.generation = 1;
        freeSlots.push_back(node.m_slot);
    }
};

Node::Registry& Node::TheRegistry()
{
    static Registry registry;
    return registry;
}

Node* NodeHandle::Get() const
{
    if (m_generation == 0) return nullptr;
    auto& registry = Node::TheRegistry();
    if (m_slot >= registry.slots.size()) return nullptr;
    const auto& slot = registry.slots[m_slot];
    return slot.generation == m_generation ? slot.node : nullptr;
}

Component::Component() = default;
Component::~Component() = default;

NodeHandle Component::NodeRef() const { return m_node ? m_node->Handle() : NodeHandle(); }

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Node::MarkChanged();
    OnEnabledChanged();
}

bool Component::IsEnabledInTree() const
{
    return m_enabled && !m_removed && m_node && m_node->IsActiveInTree();
}

Node::Node(std::string name) : m_name(std::move(name)) { TheRegistry().Register(*this); }

Node::~Node()
{
    // Children first, then components; a node still registered (freed with the tree at exit)
    // gives its slot back.
    m_children.clear();
    m_components.clear();
    // MarkDestroyed has already released a destroyed node's slot; a second release would list it
    // twice and give it to two new nodes.
    if (!m_destroyed) TheRegistry().Release(*this);
}

NodeHandle Node::Adopt(std::unique_ptr<Node> node, Node* parent)
{
    Node& ref = *node;
    ref.m_parent = parent;
    if (parent)
        parent->m_children.push_back(std::move(node));
    else
        TheRegistry().roots.push_back(std::move(node));
    MarkChanged();
    return ref.Handle();
}

NodeHandle Node::Create(std::string name)
{
    return Adopt(std::unique_ptr<Node>(new Node(std::move(name))), nullptr);
}

NodeHandle Node::CreateChild(std::string name)
{
    assert(!m_destroyed);
    return Adopt(std::unique_ptr<Node>(new Node(std::move(name))), this);
}

NodeHandle Node::Handle() const
{
    if (m_destroyed) return {};
    return NodeHandle(m_slot, m_generation);
}

void Node::SetName(std::string name)
{
    m_name = std::move(name);
    MarkChanged();
}

bool Node::IsActiveInTree() const
{
    for (const Node* node = this; node; node = node->m_parent)
        if (!node->m_active) return false;
    return !m_destroyed;
}

void Node::SetActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    MarkChanged();
}

void Node::SetLayer(std::string layer)
{
    m_layer = std::move(layer);
    MarkChanged();
}

void Node::SetPersistent(bool persistent) { m_persistent = persistent; }

std::vector<std::unique_ptr<Node>>& Node::SiblingList() const
{
    return m_parent ? m_parent->m_children : TheRegistry().roots;
}

// The caller receives ownership; dropping the result frees the node with its subtree. The slot
// stays registered, so handles survive a move.
std::unique_ptr<Node> Node::Detach()
{
    auto& list = SiblingList();
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    assert(it != list.end());
    std::unique_ptr<Node> self = std::move(*it);
    list.erase(it);
    m_parent = nullptr;
    return self;
}

bool Node::IsDescendantOf(const Node& ancestor) const
{
    for (const Node* node = m_parent; node; node = node->m_parent)
        if (node == &ancestor) return true;
    return false;
}

bool Node::SetParent(Node* parent, KeepWorld keep)
{
    if (m_destroyed || parent == this || (parent && (parent->IsDescendantOf(*this) || parent->m_destroyed)))
        return false;
    // Read before Detach, which clears the parent this depends on.
    const Affine world = m_transform.LocalToWorld();
    std::unique_ptr<Node> self = Detach();
    Adopt(std::move(self), parent);
    if (keep == KeepWorld::Yes) {
        const Affine parentWorld = parent ? parent->m_transform.LocalToWorld() : Affine{};
        // With an unscaled, unrotated parent at (40, 20), a node at world (100, 50) gets local
        // position (60, 30). A parent scaled to zero has no inverse; the identity stands in, and
        // the world values become the local ones.
        m_transform.SetFromParentTransform(parentWorld.Inverse() * world);
    }
    return true;
}

Node* Node::Child(std::size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

std::vector<NodeHandle> Node::Children() const
{
    std::vector<NodeHandle> result;
    result.reserve(m_children.size());
    for (const auto& child : m_children) result.push_back(child->Handle());
    return result;
}

int Node::SiblingIndex() const
{
    const auto& list = SiblingList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index)
{
    auto& list = SiblingList();
    const int current = SiblingIndex();
    // Not in the tree. Returning here also keeps the clamp from an empty list, where its upper
    // bound would be -1.
    if (current < 0) return;
    const int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (target == current) return;
    std::unique_ptr<Node> self = std::move(list[current]);
    list.erase(list.begin() + current);
    // The index counts positions after the erase: moving A to 2 in A B C D leaves B C D, then
    // gives B C A D.
    list.insert(list.begin() + target, std::move(self));
    MarkChanged();
}

void Node::MoveToLast() { SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1); }

Node* Node::FindChild(std::string_view name) const
{
    for (const auto& child : m_children)
        if (child->m_name == name) return child.get();
    return nullptr;
}

// Empty parts are skipped, so "A//B" equals "A/B" and an empty path yields this node. Each level
// follows only the first child of that name and does not go back to try a later one.
Node* Node::Find(std::string_view path) const
{
    const Node* node = this;
    while (node && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        node = node->FindChild(part);
    }
    return const_cast<Node*>(node);
}

std::string Node::Path() const
{
    std::string path = m_name;
    for (const Node* node = m_parent; node; node = node->m_parent) path = node->m_name + "/" + path;
    return path;
}

namespace {
Node* FindDepthFirst(Node& node, std::string_view name)
{
    if (node.Name() == name) return &node;
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (Node* found = FindDepthFirst(*node.Child(i), name)) return found;
    return nullptr;
}
}  // namespace

Node* Node::FindByName(std::string_view name)
{
    for (const auto& root : TheRegistry().roots)
        if (Node* found = FindDepthFirst(*root, name)) return found;
    return nullptr;
}

// Roots may share a name, so a root without the rest of the path does not end the search; the next
// one of that name is tried.
Node* Node::FindByPath(std::string_view path)
{
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : TheRegistry().roots) {
        if (root->m_name != first) continue;
        if (slash == std::string_view::npos) return root.get();
        if (Node* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

std::vector<NodeHandle> Node::Roots()
{
    std::vector<NodeHandle> result;
    for (const auto& root : TheRegistry().roots) result.push_back(root->Handle());
    return result;
}

void Node::NotifyRemoved()
{
    // Snapshots: a component's OnRemoved may remove components or destroy nodes. Removed
    // components and destroyed nodes are only freed by FlushDestroyed, so the pointers stay valid.
    std::vector<Component*> components;
    for (auto& component : m_components) components.push_back(component.get());
    for (Component* component : components) {
        // An earlier hook may have removed it, or destroyed this node and so told its components
        // already.
        if (component->m_removed) continue;
        component->m_removed = true;
        component->OnRemoved();
    }
    // Listed only now, so children that the hooks added are told too, and those they destroyed
    // read as gone.
    for (const NodeHandle& child : Children())
        if (Node* node = child.Get()) node->NotifyRemoved();
}

// Releases the slot of each node in the subtree, so handles to descendants miss as well. Children
// stay in their lists and are freed with the top node. Must run once per node: a second pass would
// release the slots again.
void Node::MarkDestroyed()
{
    for (auto& child : m_children) child->MarkDestroyed();
    m_destroyed = true;
    TheRegistry().Release(*this);
}

void Node::Destroy()
{
    if (m_destroyed) return;
    // Components learn of it while the subtree is intact; then the whole subtree reads as gone.
    NotifyRemoved();
    if (m_destroyed) return;  // a component destroyed it meanwhile
    MarkDestroyed();
    std::unique_ptr<Node> self = Detach();
    TheRegistry().destroyedNodes.push_back(std::move(self));
    MarkChanged();
}

void Node::Destroy(NodeHandle handle)
{
    if (Node* node = handle.Get()) node->Destroy();
}

void Node::FlushDestroyed()
{
    auto& registry = TheRegistry();
    // Freeing may run destructors that destroy or remove more; loop until nothing is left.
    while (!registry.destroyedNodes.empty() || !registry.removedComponents.empty()) {
        auto nodes = std::move(registry.destroyedNodes);
        auto components = std::move(registry.removedComponents);
        registry.destroyedNodes.clear();
        registry.removedComponents.clear();
        // Components first: a removed component still points to its node, which may be in this
        // same batch.
        components.clear();
        nodes.clear();
    }
}

void Node::Attach(std::unique_ptr<Component> component)
{
    assert(!m_destroyed);
    component->m_node = this;
    component->m_id = TheRegistry().nextComponentId++;
    Component& ref = *component;
    m_components.push_back(std::move(component));
    MarkChanged();
    // Called last, when node, id and list entry are set, so the hook can look itself up or add
    // further components; the reference points to the heap object and outlasts growth of the list.
    ref.OnAttached();
}

// Freeing waits for FlushDestroyed, so the caller's reference stays valid after this returns.
bool Node::RemoveComponent(Component& component)
{
    auto it = std::find_if(m_components.begin(), m_components.end(),
                           [&](const auto& p) { return p.get() == &component; });
    if (it == m_components.end()) return false;
    component.m_removed = true;
    component.OnRemoved();
    // OnRemoved may have changed the list; find it again.
    it = std::find_if(m_components.begin(), m_components.end(), [&](const auto& p) { return p.get() == &component; });
    if (it != m_components.end()) {
        TheRegistry().removedComponents.push_back(std::move(*it));
        m_components.erase(it);
    }
    MarkChanged();
    return true;
}

std::uint64_t Node::ChangeSerial() { return TheRegistry().changeSerial; }
void Node::MarkChanged() { ++TheRegistry().changeSerial; }

}  // namespace Platform::Scene
