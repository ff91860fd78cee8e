/*
 * Builds one fixed table of box-built models, trophies first and room pieces after, and writes an
 * entity text that refers to the room pieces by file name. The table is made once, on first use,
 * and both model functions read it; the text is put together afresh on each call and doesn't touch
 * the table. The two halves meet only through the shared folder prefix and the file names, so a
 * model renamed in one must be renamed in the other.
 */
#include "SampleTrophyRoom.h"

#include <cstdio>
#include <vector>

namespace
{
constexpr const char* kFolder = "Models\\TrophyRoom\\";
constexpr float kGold[3] = {1.0f, 0.85f, 0.35f};
constexpr float kGoldTrim[3] = {0.55f, 0.42f, 0.12f};
constexpr float kSilver[3] = {0.85f, 0.87f, 0.9f};
constexpr float kSilverTrim[3] = {0.4f, 0.42f, 0.45f};
constexpr float kBronze[3] = {0.8f, 0.5f, 0.28f};
constexpr float kBronzeTrim[3] = {0.35f, 0.2f, 0.1f};

// The cup on its stem and foot; the handles of the first-place cups grow with their number.
// The parts stand in the model's own frame, on its foot at y = 0.
const SampleBox kSecondParts[] = {{"Stem", {0, 0.14f, 0}, {0.025f, 0.06f, 0.025f}},
                                  {"Foot", {0, 0.04f, 0}, {0.1f, 0.04f, 0.1f}}};
const SampleBox kThirdParts[] = {{"Foot", {0, 0.04f, 0}, {0.12f, 0.04f, 0.05f}}};
// The six numbers of a box act as a centre and half sizes. A leg spans y from -0.70 to -0.02,
// overlapping the top, which spans -0.06 to 0. With the table placed at y = 0.697 the legs end
// about 3 mm below the floor's surface.
const SampleBox kTableParts[] = {
    {"Leg0", {-0.25f, -0.36f, -1.25f}, {0.03f, 0.34f, 0.03f}},
    {"Leg1", {0.25f, -0.36f, -1.25f}, {0.03f, 0.34f, 0.03f}},
    {"Leg2", {-0.25f, -0.36f, 1.25f}, {0.03f, 0.34f, 0.03f}},
    {"Leg3", {0.25f, -0.36f, 1.25f}, {0.03f, 0.34f, 0.03f}},
};

// One placed object. The name also becomes its section's name in the entity text, so it must be
// unique there; the model is a bare file name, to which Place adds the folder.
struct Prop
{
    const char* name;
    const char* model;
    float x, y, z;
};

// Where the den's stops 5 to 18 put their trophies: a shelf under each.
const float kShelfSpots[][3] = {
    {-4.635f, 1.882f, 3.163f},  {-4.638f, 1.879f, 2.620f},  {-4.640f, 1.882f, 2.103f},
    {-4.823f, 1.834f, 1.368f},  {-4.822f, 1.834f, 0.733f},  {-4.811f, 0.848f, 1.022f},
    {-4.568f, 1.319f, -2.068f}, {-4.341f, 1.781f, -3.268f}, {-3.492f, 1.781f, -3.269f},
    {-2.674f, 1.781f, -3.268f}, {2.845f, 1.089f, -3.010f},  {6.184f, 2.030f, -2.507f},
    {5.807f, 0.761f, -0.578f},  {2.746f, 0.697f, 0.667f},
};

const Prop kRoom[] = {
    {"Floor", "Floor.md3", 0.75f, 0, 0},           {"Ceiling", "Ceiling.md3", 0.75f, 3.5f, 0},
    {"BackWall", "WallLong.md3", 0.75f, 0, -3.7f}, {"FrontWall", "WallLong.md3", 0.75f, 0, 3.75f},
    {"LeftWall", "WallShort.md3", -5.15f, 0, 0},   {"RightWall", "WallShort.md3", 6.65f, 0, 0},
    {"Table", "Table.md3", -0.081f, 0.697f, 1.1f},
};

// Owns the strings and child boxes that the specs point into. A spec is usable only while this
// object lives, and a copy's specs would still point into the original.
struct Models
{
    std::vector<std::string> names;
    std::vector<std::vector<SampleBox>> parts;
    std::vector<SampleModelSpec> specs;

    // The returned pointer refers to the string held in names, so it stays good only while names
    // doesn't reallocate.
    const char* Name(const std::string& file)
    {
        names.push_back(kFolder + file);
        return names.back().c_str();
    }

    void Add(const std::string& file, const float colour[3], SampleBox root, std::vector<SampleBox> children,
             const float accent[3], const char* texture)
    {
        // The children must be stored before the spec is filled in, since the spec keeps a pointer
        // to the stored boxes and not to the argument. An empty list gives a count of 0.
        parts.push_back(std::move(children));
        SampleModelSpec spec = {Name(file),
                                {colour[0], colour[1], colour[2]},
                                root,
                                parts.back().data(),
                                (int)parts.back().size(),
                                {accent[0], accent[1], accent[2]},
                                texture};
        specs.push_back(spec);
    }

    // Sizes repeat with the number: the handles cycle every six cups and the cup's height every
    // four, so shapes recur after twelve. Cup 7 becomes Trophy1st007.MD3 with handle 0.03 + 0.004
    // * 1 = 0.034 and cup 0.09 + 0.005 * 3 = 0.105.
    void FirstPlace(int i)
    {
        char file[32];
        snprintf(file, sizeof file, "Trophy1st%03i.MD3", i);
        float handle = 0.03f + 0.004f * (float)(i % 6);
        float cup = 0.09f + 0.005f * (float)(i % 4);
        Add(file, kGold, {"Cup", {0, 0.3f, 0}, {0.08f, cup, 0.08f}},
            {{"Stem", {0, 0.14f, 0}, {0.025f, 0.06f, 0.025f}},
             {"Foot", {0, 0.04f, 0}, {0.1f, 0.04f, 0.1f}},
             {"HandleL", {-0.1f, 0.31f, 0}, {handle, 0.05f, 0.015f}},
             {"HandleR", {0.1f, 0.31f, 0}, {handle, 0.05f, 0.015f}}},
            kGoldTrim, "TrophyGold.dds");
    }

    // The order of the Add calls fixes the indices seen outside: 0 to 17 are the first-place cups,
    // 18 and 19 the other trophies, 20 to 25 the room. Those 26 entries fit the 32 reserved; past
    // 32, raise the reserve for the names too.
    Models()
    {
        // The names must stay where they are once a spec points at them.
        names.reserve(32);
        parts.reserve(32);
        for (int i = 1; i <= kSampleFirstPlaceTrophies; ++i)
            FirstPlace(i);
        Add("SecondPlace01.MD3", kSilver, {"Cup", {0, 0.3f, 0}, {0.07f, 0.08f, 0.07f}},
            {std::begin(kSecondParts), std::end(kSecondParts)}, kSilverTrim, "TrophySilver.dds");
        Add("ThirdPlace01.MD3", kBronze, {"Plaque", {0, 0.2f, 0}, {0.1f, 0.12f, 0.02f}},
            {std::begin(kThirdParts), std::end(kThirdParts)}, kBronzeTrim, "TrophyBronze.dds");
        const float wood[3] = {0.45f, 0.3f, 0.16f}, dark[3] = {0.3f, 0.19f, 0.1f};
        const float wall[3] = {0.86f, 0.8f, 0.66f}, ceiling[3] = {0.93f, 0.92f, 0.88f}, none[3] = {};
        Add("Floor.md3", wood, {"Floor", {0, -0.05f, 0}, {6.0f, 0.05f, 3.8f}}, {}, none, nullptr);
        Add("Ceiling.md3", ceiling, {"Ceiling", {0, 0.05f, 0}, {6.0f, 0.05f, 3.8f}}, {}, none, nullptr);
        Add("WallLong.md3", wall, {"Wall", {0, 1.75f, 0}, {6.0f, 1.75f, 0.05f}}, {}, none, nullptr);
        Add("WallShort.md3", wall, {"Wall", {0, 1.75f, 0}, {0.05f, 1.75f, 3.8f}}, {}, none, nullptr);
        // The shelf's upper face is at y = 0, so the y of a shelf spot is the height of the
        // surface a trophy stands on.
        Add("Shelf.md3", dark, {"Shelf", {0, -0.025f, 0}, {0.22f, 0.025f, 0.22f}}, {}, none, nullptr);
        Add("Table.md3", wood, {"Top", {0, -0.03f, 0}, {0.3f, 0.03f, 1.35f}},
            {std::begin(kTableParts), std::end(kTableParts)}, dark, nullptr);
    }
};

// The static is built in place and lives until the program ends, which keeps every pointer in the
// specs good for callers.
const Models& TheModels()
{
    static const Models models;
    return models;
}

std::string Number(float v)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Opens a section that the following Key calls fill, since Key just appends at the end of the
// text.
void Section(std::string* out, const std::string& name)
{
    *out += "\n[" + name + "]\nname=" + name + "\n";
}

void Key(std::string* out, const char* key, const std::string& value)
{
    *out += std::string(key) + "=" + value + "\n";
}

// Writes to two strings because the entity list must be complete before the first section begins;
// the caller joins them at the end.
void Place(std::string* list, std::string* sections, const std::string& name, const std::string& model,
           float x, float y, float z)
{
    *list += name + " StaticObject\n";
    Section(sections, name);
    Key(sections, "x", Number(x));
    Key(sections, "y", Number(y));
    Key(sections, "z", Number(z));
    Key(sections, "modelFile", kFolder + model);
}
} // namespace

int SampleTrophyModelCount()
{
    return (int)TheModels().specs.size();
}

// An index out of range gives model 0, the first cup, so the reference is always to a real entry.
const SampleModelSpec& SampleTrophyModelAt(int i)
{
    const std::vector<SampleModelSpec>& specs = TheModels().specs;
    return specs[i < 0 || i >= (int)specs.size() ? 0 : (size_t)i];
}

std::string SampleTrophyRoomText()
{
    std::string list =
        "; The trophy den's room, made by the sample data tool. The den steers the spring camera "
        "\"Camera\"\n; and puts the trophies in the World's group \"First\".\n[Entities]\n";
    std::string sections;
    list += "Environment Environment First\nLamp Light First\nCamera SpringCamera Last\n";
    Section(&sections, "Environment");
    Key(&sections, "ambient.r", "0.8");
    Key(&sections, "ambient.g", "0.78");
    Key(&sections, "ambient.b", "0.74");
    Section(&sections, "Lamp");
    Key(&sections, "x", "0.5");
    Key(&sections, "y", "3.0");
    Key(&sections, "z", "0");
    Key(&sections, "type", "1");
    Key(&sections, "range", "30");
    Section(&sections, "Camera");
    for (const Prop& p : kRoom)
        Place(&list, &sections, p.name, p.model, p.x, p.y, p.z);
    int n = 0;
    for (const float* spot : kShelfSpots)
    {
        char name[24];
        // Shelf00 belongs to stop 5 and Shelf13 to stop 18. The remainder keeps the number to two
        // digits, within the buffer.
        snprintf(name, sizeof name, "Shelf%02i", n++ % 100);
        Place(&list, &sections, name, "Shelf.md3", spot[0], spot[1], spot[2]);
    }
    return list + sections;
}
