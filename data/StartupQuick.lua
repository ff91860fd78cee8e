-- Runs once when the game data has loaded: registers the entity classes the tracks and menus are built
-- from, then binds the keyboard.

-- "\" is the data root, so the classes find their files wherever the program folder is.
local dataFolder = "\\"

-- EntNull is registered by the game itself before this script runs, for the root entities. A class the
-- program does not bind is a nil global, which Entity.CreateClass passes over.
Entity.CreateClass(SwitchNode, dataFolder, 0)
Entity.CreateClass(LuaScript, dataFolder, 0)
Entity.CreateClass(EntGame, dataFolder, 0)
Entity.CreateClass(CullNode2d, dataFolder, 0)
Entity.CreateClass(Particles, dataFolder, 0)
Entity.CreateClass(Terrain, dataFolder, 0)
Entity.CreateClass(Terrain2, dataFolder, 0)
Entity.CreateClass(Waypoint, dataFolder, 0)
Entity.CreateClass(TrackZone, dataFolder, 0)
Entity.CreateClass(Trigger, dataFolder, 0)
Entity.CreateClass(HudLapInfo, dataFolder, 0)
Entity.CreateClass(HudLapTimes, dataFolder, 0)
Entity.CreateClass(HudRacerList, dataFolder, 0)
Entity.CreateClass(HudOffTrack, dataFolder, 0)
Entity.CreateClass(HudSpeedometer, dataFolder, 0)
Entity.CreateClass(HudGearShift, dataFolder, 0)
Entity.CreateClass(HudTrackMap, dataFolder, 0)
Entity.CreateClass(Buggy1, dataFolder, 0)
Entity.CreateClass(Race, dataFolder, 0)

-- The scenery.
Entity.CreateClass(Water, dataFolder, 0)
Entity.CreateClass(Environment, dataFolder, 0)
Entity.CreateClass(LocalRain, dataFolder, 0)
Entity.CreateClass(SkyBox1, dataFolder, 0)
Entity.CreateClass(SkyDome, dataFolder, 0)
Entity.CreateClass(CloudDome2, dataFolder, 0)
Entity.CreateClass(CloudGrid, dataFolder, 0)
Entity.CreateClass(LensFlare, dataFolder, 0)
Entity.CreateClass(Sun, dataFolder, 0)
Entity.CreateClass(Tree, dataFolder, 0)
Entity.CreateClass(GrassMesh, dataFolder, 0)
Entity.CreateClass(GrassPatch, dataFolder, 0)
Entity.CreateClass(Sound, dataFolder, 0)
Entity.CreateClass(ISound, dataFolder, 0)

-- The track's cameras (the ortho camera and the shadow builder are registered at start).
Entity.CreateClass(TrackCamera, dataFolder, 0)
Entity.CreateClass(TrackCameraDir, dataFolder, 0)
Entity.CreateClass(SpringCamera, dataFolder, 0)
Entity.CreateClass(CameraTrack, dataFolder, 0)
Entity.CreateClass(CameraWaypoint, dataFolder, 0)
Entity.CreateClass(WaypointCamera, dataFolder, 0)
-- The developer's free cameras.
Entity.CreateClass(Observer2, dataFolder, 0)
Entity.CreateClass(Eyeball, dataFolder, 0)

-- The effects and props.
Entity.CreateClass(ParticleSpray, dataFolder, 0)
Entity.CreateClass(Flare, dataFolder, 0)
Entity.CreateClass(FlashEffect, dataFolder, 0)
Entity.CreateClass(FlySwarm, dataFolder, 0)
Entity.CreateClass(LightBeam, dataFolder, 0)
Entity.CreateClass(ForceEmitter, dataFolder, 0)
Entity.CreateClass(RadialEfx, dataFolder, 0)
Entity.CreateClass(Bullet1, dataFolder, 0)
Entity.CreateClass(Light, dataFolder, 0)
Entity.CreateClass(StaticObject, dataFolder, 0)
Entity.CreateClass(BannerModel, dataFolder, 0)
Entity.CreateClass(ArticuModel, dataFolder, 0)
Entity.CreateClass(PhyTest, dataFolder, 0)
Entity.CreateClass(Creator, dataFolder, 0)
Entity.CreateClass(Chicken, dataFolder, 0)
Entity.CreateClass(WptFollower, dataFolder, 0)

-- The menu controls beyond the five the game registers at start.
Entity.CreateClass(Highlight, dataFolder, 0)
Entity.CreateClass(Checkbox, dataFolder, 0)
Entity.CreateClass(MultiState, dataFolder, 0)
Entity.CreateClass(StaticTextBox, dataFolder, 0)
Entity.CreateClass(Effect1, dataFolder, 0)
Entity.CreateClass(IntSpinner, dataFolder, 0)
Entity.CreateClass(EditLine, dataFolder, 0)
Entity.CreateClass(Slider, dataFolder, 0)
Entity.CreateClass(VertList, dataFolder, 0)
Entity.CreateClass(Callback, dataFolder, 0)
Entity.CreateClass(Ctl3Model, dataFolder, 0)

-- The screens beyond those of the way from the logos to the title.
Entity.CreateClass(MenuAttractor, dataFolder, 0)
Entity.CreateClass(MenuLoadingWorld, dataFolder, 0)
Entity.CreateClass(MenuMain, dataFolder, 0)
Entity.CreateClass(MenuChooseProfile, dataFolder, 0)
Entity.CreateClass(MenuFirstProfile, dataFolder, 0)
Entity.CreateClass(MenuDeleteProfile, dataFolder, 0)
Entity.CreateClass(MenuChooseStorage, dataFolder, 0)
Entity.CreateClass(MenuVKeyboard, dataFolder, 0)
Entity.CreateClass(MenuNewProfile, dataFolder, 0)
Entity.CreateClass(MenuProfileExists, dataFolder, 0)
Entity.CreateClass(MenuNoSaveSlots, dataFolder, 0)
Entity.CreateClass(MenuNoSaveSpace, dataFolder, 0)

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
	Game.BindKey("F9", GFN_TOGGLETEST)
	Game.BindKey("F12", GFN_QUICKEXIT)
end
