-- Drainage Ditch's track script, run once its entity file has loaded: nothing more is streamed in, so the
-- track is ready at once.
Game.SetLoadFlag(1)
