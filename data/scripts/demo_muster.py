# The landing's muster stone: the party gathers as a team of its own before it sets off. The
# team menu opens with the team-making offer (the drop action: a team named on the keys, or
# a ready-made one); once the team is confirmed and the menu left, the party goes on into
# the fen.
loadZoneAddTeam("demo_fen", "")
