// Registrations of the entity kinds whose classes are not built yet. Each stands in for
// its kind under the kind's own type name and parent: it creates an entity of the nearest
// built ancestor class, but with the kind's own factory, so the entity carries the kind's
// class bits and queries by class name find it. Each kind's own class replaces its line.
#include "entities/ActionEntity.h"
#include "entities/EntityTypes.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"

namespace
{
template <class Base, int32_t Kind> class CPlaceholderEntity final : public Base
{
    static_assert(Kind >= 0 && Kind < kEntityTypeCount, "a placeholder stands for a type of the table");

  public:
    static CEntityFactory<CPlaceholderEntity, Base> s_factory;
    using Base::Base;
    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return kEntityTypes[Kind].m_pszType; }
};
// The object size is the built ancestor's: the placeholder adds no members.
template <class Base, int32_t Kind>
CEntityFactory<CPlaceholderEntity<Base, Kind>, Base>
    CPlaceholderEntity<Base, Kind>::s_factory(kEntityTypes[Kind].m_pszType, kEntityTypes[Kind].m_pszParent);


} // namespace
