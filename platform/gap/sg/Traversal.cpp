// The base traversal type.
#include "gap/Sg.h"

namespace Gap::Sg
{
Core::igMetaObject igTraversal::s_meta("igTraversal", nullptr, sizeof(igTraversal), nullptr);
} // namespace Gap::Sg
