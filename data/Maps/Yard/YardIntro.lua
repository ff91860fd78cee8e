-- Back Yard's race intro: the views fade in over the start for a few seconds, then the race may begin.
Script.WaitSec(3)
Game.SetIntroDone(1)
