# The stage trigger's act script: the crate disappears, is moved by the start and shows
# up there again a second later.
setInvisible("stage_crate", "TRUE")
setOrigin("stage_crate", "-150 -200 0")
waittimed(1.0)
setInvisible("stage_crate", "FALSE")
