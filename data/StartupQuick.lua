-- Runs once when the game data has loaded: registers the entity classes the tracks and menus are built
-- from, then binds the keyboard.

-- "\" is the data root, so the classes find their files wherever the program folder is.
local dataFolder = "\\"

-- EntNull is registered by the game itself before this script runs, for the root entities.
local classes = {
	SwitchNode, LuaScript, EntGame,
	CullNode2d, Particles,
	Terrain, Terrain2,
	Waypoint, TrackZone, Trigger,
}
for _, proc in ipairs(classes) do
	Entity.CreateClass(proc, dataFolder, 0)
end

-- The key bindings need the "Game" library.
if Game and Game.BindKey then
	Game.BindKey("Up", GFN_THRT_UP)
	Game.BindKey("Down", GFN_THRT_DN)
	Game.BindKey("Left", GFN_STRAFE_LEFT)
	Game.BindKey("Right", GFN_STRAFE_RIGHT)
	Game.BindKey("W", GFN_THRT_UP)
	Game.BindKey("S", GFN_THRT_DN)
	Game.BindKey("A", GFN_STRAFE_LEFT)
	Game.BindKey("D", GFN_STRAFE_RIGHT)
	Game.BindKey("Space", GFN_JUMP)
	Game.BindKey("C", GFN_VIEWTGL)
	Game.BindKey("~", GFN_CONSOLE)
	Game.BindKey("F5", GFN_TOGGLEDEVINFO)
	Game.BindKey("F12", GFN_QUICKEXIT)
end
