# The party may speak of its road only once it has seen two places of the campaign, and
# only while the stage's show is still on.
allowResponseOnGameVarCount("demo_places", 2)
disallowResponseOnObjective("stage_cue", "TRUE")
