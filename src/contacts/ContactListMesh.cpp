#include <mutex>

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/ContactModelHost.h"
#include "foundation/Version.h"

namespace tovik {

ContactList::MeshList ContactList::meshConnected() {
    return {meshConnectedChannels_, ContactModelHost::current()->connectedChannelsKey()};
}

ContactList::MeshList ContactList::meshDisconnected() {
    return {meshDisconnectedChannels_, ContactModelHost::current()->disconnectedChannelsKey()};
}

void ContactList::MeshList::load() const {
    nlohmann::json stored;
    {
        auto config = TovikConfig::get()->getConfig();
        if (config->is_object() && config->contains(key)) stored = (*config)[key];
    }
    std::lock_guard lock(names);
    names.reset();
    if (!stored.is_array()) return;
    for (const auto& name : stored) {
        if (name.is_string()) names.addSorted(name.get<std::string>(), getCbText());
    }
}

void ContactList::MeshList::store() const {
    nlohmann::json array = names.getArray();
    {
        // The shared dictionary is written under the configuration's own lock.
        auto config = TovikConfig::get()->getConfig();
        (*config)[key] = std::move(array);
    }
    TovikConfig::get()->saveConfig();
}

bool ContactList::MeshList::contains(const std::string& name) const {
    return !name.empty() && names.sortedIndex(getCbText(), name) != kNotFound;
}

void ContactList::MeshList::add(const std::string& name) const {
    if (name.empty()) return;
    {
        std::lock_guard lock(names);
        if (contains(name)) return;
        names.addSorted(name, getCbText());
    }
    store();
}

void ContactList::MeshList::remove(const std::string& name) const {
    if (name.empty()) return;
    {
        std::lock_guard lock(names);
        int64_t index = names.sortedIndex(getCbText(), name);
        if (index == kNotFound) return;
        names.removeAtIndex(index);
    }
    store();
}

void ContactList::applyMeshList(const MeshList& list, bool connect) {
    if (!Version::isMesh()) return;
    std::vector<std::string> missing;
    // The channels are looked up without the list's lock: the contacts lock comes first.
    for (const auto& name : list.names.getArray()) {
        auto channel = getChannel(name);
        if (!channel)
            missing.push_back(name);
        else if (connect)
            channel->setIsEnabled(true);
        else if (!channel->getOptionNoDisconnect())
            channel->setIsEnabled(false);
    }
    if (missing.empty()) return;
    list.names.removeObjectsInArray(missing);
    list.store();
}

void ContactList::loadMeshConnectList() {
    if (Version::isMesh()) meshConnected().load();
}

void ContactList::loadMeshDisconnectList() {
    if (Version::isMesh()) meshDisconnected().load();
}

void ContactList::applyMeshConnectList() { applyMeshList(meshConnected(), true); }

void ContactList::applyMeshDisconnectList() { applyMeshList(meshDisconnected(), false); }

bool ContactList::meshConnectedListContainsChannel(const std::string& name) const {
    return !name.empty() && meshConnectedChannels_.sortedIndex(getCbText(), name) != kNotFound;
}

bool ContactList::meshDisconnectedListContainsChannel(const std::string& name) const {
    return !name.empty() && meshDisconnectedChannels_.sortedIndex(getCbText(), name) != kNotFound;
}

void ContactList::addMeshConnectedChannel(const std::string& name) { meshConnected().add(name); }

void ContactList::addMeshDisconnectedChannel(const std::string& name) { meshDisconnected().add(name); }

void ContactList::removeMeshConnectedChannel(const std::string& name) { meshConnected().remove(name); }

void ContactList::removeMeshDisconnectedChannel(const std::string& name) { meshDisconnected().remove(name); }

void ContactList::updateMeshConnectList() { meshConnected().store(); }

void ContactList::updateMeshDisconnectList() { meshDisconnected().store(); }

}  // namespace tovik
