// Support of the powerup tests: binary-XML fixtures compiled in the test, definitions
// parsed from one "powerup" element, and a scratch data folder with the texts of the
// resistance lines.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/XmlbDocument.h"
#include "powerups/Affecter.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupScope.h"

namespace poweruptest
{
// Compiles the XML into the document; fails the test when it does not compile or load.
void LoadXml(XmlbDocument& document, const std::string& xml);
// Writes the XML compiled into the scratch data folder at the path (under the folder).
void WriteCompiled(const std::string& path, const std::string& xml);
// Registers the classes once and reads a powerup document from the XML.
void ReadPowerups(const std::string& xml);
// A definition of the class made and parsed from one "powerup" element's attributes and
// children ("<powerup ATTRS>CHILDREN</powerup>").
TPowerupRef MakeDefinition(const std::string& attributes, const std::string& children = "",
                           const char* keyword = "default");
// An affecter parsed from one "affecter" element.
TAffecterRef MakeAffecter(const std::string& attributes, const std::string& children = "");
// A scope parsed from the key and value pairs.
TScopeRef MakeScope(const std::vector<std::pair<std::string, std::string>>& keys);

// Used slots of the pools the definitions own objects in.
inline int32_t Used(TPowerupDefPool* p)
{
    return p->GetPool().GetUsedCount();
}
template <class P> int32_t Used(P* p)
{
    return p->GetPool().GetUsedCount();
}
} // namespace poweruptest
