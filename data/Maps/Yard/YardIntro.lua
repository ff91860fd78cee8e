-- Back Yard's race intro: the intro camera circles the start for a few seconds, then the race may begin.
Game.SetPlayerEntity(0, Entity.FindName(Game.GetWorldEntity(), "IntroCamera"))
Script.WaitSec(4)
Game.SetIntroDone(1)
