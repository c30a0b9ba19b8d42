#pragma once

#include <memory>
#include <vector>

#include "contacts/Contact.h"

namespace tovik {

// The groups among the contacts, in their order: group channels in the enterprise
// edition, else groups (subclasses included). Most contacts are users, which are told
// apart by their exact class without a search through the class tree.
std::vector<std::shared_ptr<Contact>> groupObjectsOf(const std::vector<std::shared_ptr<Contact>>& contacts);

}  // namespace tovik
