// The add-team zone load, "loadmapaddteam ZONE": a zone load that brings the party with it
// through a game reset. The caller keeps the team (the hero each player slot plays) before
// it queues the reset; the command gives the kept heroes back to their slots (or builds the
// default team when no slot has one) and loads the zone as "loadmap ZONE 0 0" does.
#pragma once

// Keeps the heroes the player slots play now for the next "loadmapaddteam".
void KeepTeamForAddTeamLoad();
void RegisterAddTeamLoad();
