// The installed actor brain queries.
#include "actors/ActorBrainQueries.h"

namespace
{
IActorBrainQueries g_nullQueries;
IActorBrainQueries* g_pQueries = &g_nullQueries;
} // namespace

IActorBrainQueries& GetActorBrainQueries()
{
    return *g_pQueries;
}

// Keeps only the pointer and never deletes it, so the object must stay alive until another is
// installed.
void SetActorBrainQueries(IActorBrainQueries* queries)
{
    g_pQueries = queries ? queries : &g_nullQueries;
}
