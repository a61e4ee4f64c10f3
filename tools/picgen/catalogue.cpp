/*
 * Describes pictures as data; nothing is painted here. Sky functions return a style by value,
 * landscapes and seas start from one of those skies and change some fields, and pic() ties a
 * finished style to a path, a size and a seed. The two functions at the end gather these entries
 * into packs. Each call builds a new value, so a pack may alter its copy freely, but an edit
 * inside a shared style function reaches every picture built on it.
 */
#include "tools/picgen/catalogue.h"

namespace picgen {

namespace {

// --- Skies ---

SkyStyle dawn_sky() {
    // Stops go in ascending order from 0.0 to 1.0, as in every gradient of this file. Alpine dawn
    // takes this sky whole; the fjord and the morning meadow build on it too.
    SkyStyle s;
    s.gradient = {{0.0, hex(0x26345e)}, {0.45, hex(0x7a679e)}, {0.8, hex(0xe9a08c)}, {1.0, hex(0xffd2a0)}};
    // Designated initialisers have to follow the order in which the fields are declared, and a
    // field left out, such as moon here, keeps its default.
    s.sun = {.visible = true, .x = 0.68, .y = 0.5, .radius = 0.035, .disc = hex(0xfff2dc), .glow = hex(0xffa070),
             .glow_strength = 0.55};
    s.clouds = 0.25;
    s.cloud_light = hex(0xffd6c4);
    s.cloud_shadow = hex(0x7d6a98);
    return s;
}

// Has the largest sun of all the skies. Both styles that use it set sun.y again to suit their own
// horizon.
SkyStyle sunset_sky() {
    SkyStyle s;
    s.gradient = {{0.0, hex(0x1b2654)}, {0.4, hex(0x6c3b78)}, {0.78, hex(0xe2625a)}, {1.0, hex(0xffb466)}};
    s.sun = {.visible = true, .x = 0.5, .y = 0.55, .radius = 0.06, .disc = hex(0xffe6b0), .glow = hex(0xff8a50),
             .glow_strength = 0.7};
    s.clouds = 0.35;
    s.cloud_light = hex(0xffb08a);
    s.cloud_shadow = hex(0x5a2f5e);
    return s;
}

// Golden hills uses this unchanged, with the sun at 0.47 against a horizon of 0.5. The canyon and
// the golden tide move the sun, so a new position here shows only in part of the pictures.
SkyStyle golden_sky() {
    SkyStyle s;
    s.gradient = {{0.0, hex(0x3f6fae)}, {0.5, hex(0x97b4d4)}, {0.85, hex(0xf0d0a0)}, {1.0, hex(0xffe0ae)}};
    s.sun = {.visible = true, .x = 0.28, .y = 0.47, .radius = 0.04, .disc = hex(0xfff6e0), .glow = hex(0xffc070),
             .glow_strength = 0.65};
    s.clouds = 0.3;
    s.cloud_light = hex(0xfff0dc);
    s.cloud_shadow = hex(0x9a9ab8);
    return s;
}

// The base of six styles, from the mirror lake to the storm. Each of them sets its own cloud
// amount, so the 0.5 below is only a starting value, while the cloud colours are kept by all but
// the storm.
SkyStyle day_sky() {
    SkyStyle s;
    s.gradient = {{0.0, hex(0x2a68bf)}, {0.5, hex(0x6ea4df)}, {0.85, hex(0xb9d6ef)}, {1.0, hex(0xe2eef7)}};
    s.sun = {.visible = true, .x = 0.8, .y = 0.12, .radius = 0.03, .disc = hex(0xffffff), .glow = hex(0xfff2d0),
             .glow_strength = 0.35};
    s.clouds = 0.5;
    s.cloud_light = hex(0xffffff);
    s.cloud_shadow = hex(0x98a8c4);
    return s;
}

// Used only as the base of moon_sky() and aurora_sky(). Both keep the gradient and the full stars
// but lower milky_way, so the 0.8 below does not reach a picture.
SkyStyle night_sky() {
    SkyStyle s;
    s.gradient = {{0.0, hex(0x02040c)}, {0.5, hex(0x0a1530)}, {0.85, hex(0x182a4e)}, {1.0, hex(0x284064)}};
    s.stars = 1.0;
    s.milky_way = 0.8;
    return s;
}

// Sets no sun. The blue hour keeps it that way, and the misty valley adds one of its own.
SkyStyle dusk_sky() {
    SkyStyle s;
    s.gradient = {{0.0, hex(0x0f1a3a)}, {0.5, hex(0x2b3d78)}, {0.85, hex(0x6070a8)}, {1.0, hex(0xc890a8)}};
    s.stars = 0.35;
    s.clouds = 0.2;
    s.cloud_light = hex(0xd8a0b8);
    s.cloud_shadow = hex(0x303a6a);
    return s;
}

SkyStyle moon_sky() {
    SkyStyle s = night_sky();
    s.milky_way = 0.3;
    // The moon takes the place of the sun in the same field and is marked by the moon flag. Code
    // that recolours it later therefore goes through sky.sun.
    s.sun = {.visible = true, .moon = true, .x = 0.66, .y = 0.24, .radius = 0.045, .disc = hex(0xfff6e4),
             .glow = hex(0x7d92c8), .glow_strength = 0.45};
    return s;
}

SkyStyle aurora_sky() {
    SkyStyle s = night_sky();
    s.milky_way = 0.35;
    // Low and high are the two colours of the curtains, green and violet. Some demo pictures
    // change base, bands or these colours and leave the rest alone.
    s.aurora = {.strength = 0.85, .low = hex(0x35ff9a), .high = hex(0xa050ff), .base = 0.4, .bands = 2};
    return s;
}

// --- Landscapes ---

LandscapeStyle alpine_dawn() {
    // In each landscape, haze is the lighter colour and near the darker one. Snow gets a faint
    // pink here to go with the dawn, where a style that sets only snow = true keeps the default
    // colour.
    LandscapeStyle s;
    s.sky = dawn_sky();
    s.horizon = 0.5;
    s.layers = 6;
    s.haze = hex(0xc6a4bc);
    s.near = hex(0x17172c);
    s.roughness = 0.95;
    s.height = 0.24;
    s.fog = 0.6;
    s.snow = true;
    s.snow_color = hex(0xffeef0);
    s.trees = true;
    return s;
}

// Roughness 0.1 and height 0.11 make rounded hills; compare 0.95 and 0.24 for the alpine peaks.
LandscapeStyle golden_hills() {
    LandscapeStyle s;
    s.sky = golden_sky();
    s.horizon = 0.5;
    s.layers = 5;
    s.haze = hex(0xe6bf90);
    s.near = hex(0x33321c);
    s.roughness = 0.1;
    s.height = 0.11;
    s.fog = 0.5;
    s.trees = true;
    return s;
}

LandscapeStyle mirror_lake() {
    LandscapeStyle s;
    s.sky = day_sky();
    // Changes to the sky must come after the whole sky is assigned, or the assignment would
    // overwrite them. The same order holds in the other styles.
    s.sky.clouds = 0.42;
    s.horizon = 0.42;
    s.layers = 5;
    s.haze = hex(0xa9bfd6);
    s.near = hex(0x15281f);
    s.roughness = 0.85;
    s.height = 0.2;
    s.fog = 0.35;
    s.snow = true;
    s.trees = true;
    s.lake = true;
    s.water = hex(0x1a3040);
    return s;
}

// The parent of several aurora pictures in the demo packs, which change the lake, the bands or the
// colours. An edit here shows in all of them and in the two packaged lakes.
LandscapeStyle northern_lights() {
    LandscapeStyle s;
    s.sky = aurora_sky();
    s.horizon = 0.56;
    s.layers = 4;
    s.haze = hex(0x22344e);
    s.near = hex(0x04070c);
    s.roughness = 0.6;
    s.height = 0.12;
    s.fog = 0.25;
    s.trees = true;
    s.lake = true;
    s.water = hex(0x050a14);
    return s;
}

// Keeps only the clouds of the dusk sky and replaces the gradient, stars and sun. Seven layers and
// a fog of 0.95 are the highest values among the landscapes.
LandscapeStyle misty_valley() {
    LandscapeStyle s;
    s.sky = dusk_sky();
    s.sky.gradient = {{0.0, hex(0x3a4a7a)}, {0.5, hex(0x8a8ab8)}, {0.85, hex(0xd8b8c8)}, {1.0, hex(0xf2d8d0)}};
    // dusk_sky() sets 0.35, so the stars have to be turned off explicitly.
    s.sky.stars = 0.0;
    s.sky.sun = {.visible = true, .x = 0.35, .y = 0.4, .radius = 0.03, .disc = hex(0xfff4ec), .glow = hex(0xffc8b0),
                 .glow_strength = 0.4};
    s.horizon = 0.4;
    s.layers = 7;
    s.haze = hex(0xc4b4cc);
    s.near = hex(0x1f2036);
    s.roughness = 0.35;
    s.height = 0.12;
    s.fog = 0.95;
    s.trees = true;
    return s;
}

// The smoothest ground of all, with a roughness of 0.05, and the only function here that sets
// flowers. The morning meadow is built from it and inherits them.
LandscapeStyle spring_hills() {
    LandscapeStyle s;
    s.sky = day_sky();
    s.sky.clouds = 0.55;
    // Moves the sun sideways only; its height, size and colours stay those of day_sky().
    s.sky.sun.x = 0.25;
    s.horizon = 0.55;
    s.layers = 5;
    s.haze = hex(0xb4cce0);
    s.near = hex(0x3a6a2a);
    s.roughness = 0.05;
    s.height = 0.09;
    s.fog = 0.25;
    s.flowers = 1.0;
    s.flower_colors = {hex(0xffe14d), hex(0xffffff), hex(0xff8fb8), hex(0xb48cff), hex(0xff6a4d)};
    return s;
}

// The land is kept small so that the sky leads: two layers of height 0.04 and a horizon at 0.88,
// where the other landscapes lie between 0.4 and 0.56.
LandscapeStyle cloud_castles() {
    LandscapeStyle s;
    s.sky = day_sky();
    s.sky.clouds = 0.72;
    s.sky.cloud_scale = 0.8;
    s.sky.cumulus = true;
    // Replaces the whole sun, so a field not named here falls back to its default and not to the
    // value from day_sky().
    s.sky.sun = {.visible = true, .x = 0.3, .y = 0.3, .radius = 0.025, .disc = hex(0xffffff), .glow = hex(0xfff0c8),
                 .glow_strength = 0.5};
    s.horizon = 0.88;
    s.layers = 2;
    s.haze = hex(0x8fb0c8);
    s.near = hex(0x2a4a30);
    s.roughness = 0.1;
    s.height = 0.04;
    s.fog = 0.2;
    s.trees = true;
    return s;
}

LandscapeStyle crimson_dusk() {
    LandscapeStyle s;
    s.sky = sunset_sky();
    // Raised from 0.55, which would lie beyond this horizon of 0.52.
    s.sky.sun.y = 0.5;
    s.horizon = 0.52;
    s.layers = 6;
    s.haze = hex(0xcf6f80);
    s.near = hex(0x1e0a1e);
    s.roughness = 0.8;
    s.height = 0.2;
    s.fog = 0.55;
    return s;
}

// Height 0.34 and roughness 1.0 are the largest in the file, which sets these peaks apart from the
// other mountain styles.
LandscapeStyle titan_peaks() {
    LandscapeStyle s;
    s.sky = day_sky();
    s.sky.clouds = 0.3;
    s.sky.sun.x = 0.2;
    s.horizon = 0.56;
    s.layers = 6;
    s.haze = hex(0x9fb6d2);
    s.near = hex(0x1a2230);
    s.roughness = 1.0;
    s.height = 0.34;
    s.fog = 0.5;
    s.snow = true;
    s.trees = true;
    return s;
}

// Also the base of two demo pictures: one swaps the sky for an aurora, the other turns the moon
// red.
LandscapeStyle glacier_night() {
    LandscapeStyle s;
    s.sky = moon_sky();
    s.horizon = 0.55;
    s.layers = 5;
    s.haze = hex(0x3a4c72);
    s.near = hex(0x080c18);
    s.roughness = 0.95;
    s.height = 0.26;
    s.fog = 0.4;
    s.snow = true;
    // A cold blue white to match the moonlight, in place of the default snow colour.
    s.snow_color = hex(0xb8c8f0);
    s.trees = true;
    return s;
}

LandscapeStyle red_canyon() {
    LandscapeStyle s;
    s.sky = golden_sky();
    // Replaces the gradient only. The sun of golden_sky() stays, apart from its x, as do its cloud
    // colours.
    s.sky.gradient = {{0.0, hex(0x2f5f9e)}, {0.55, hex(0x86a8cc)}, {0.9, hex(0xf0caa0)}, {1.0, hex(0xffd4a0)}};
    s.sky.sun.x = 0.75;
    s.sky.clouds = 0.15;
    s.horizon = 0.5;
    s.layers = 5;
    s.haze = hex(0xe0a888);
    s.near = hex(0x4a1c14);
    s.roughness = 0.7;
    s.height = 0.2;
    s.fog = 0.45;
    return s;
}

// Takes the dawn sky for its sun, then gives it a new gradient, cloud amount and cloud colours.
// Two packs use this style under different file names, sizes being equal and seeds different.
LandscapeStyle emerald_fjord() {
    LandscapeStyle s;
    s.sky = dawn_sky();
    s.sky.gradient = {{0.0, hex(0x3a5a8a)}, {0.5, hex(0x8aa8c8)}, {0.85, hex(0xe8d0b8)}, {1.0, hex(0xfce4c4)}};
    s.sky.clouds = 0.4;
    s.sky.cloud_light = hex(0xfff0e4);
    s.sky.cloud_shadow = hex(0x8a98b0);
    s.sky.sun.x = 0.3;
    s.horizon = 0.45;
    s.layers = 5;
    s.haze = hex(0x9ab8b8);
    s.near = hex(0x0c2a1c);
    s.roughness = 0.9;
    s.height = 0.26;
    s.fog = 0.5;
    s.trees = true;
    s.lake = true;
    s.water = hex(0x0e2a2a);
    return s;
}

// --- Seas ---

SeaStyle sunset_bay() {
    SeaStyle s;
    s.sky = sunset_sky();
    s.horizon = 0.58;
    // Tied to the horizon above: 0.53 against 0.58 keeps the centre of the sun just clear of the
    // water line. Moving one means checking the other.
    s.sky.sun.y = 0.53;
    s.water_far = hex(0x8a4a6a);
    s.water_near = hex(0x160c28);
    s.glitter = hex(0xffc080);
    s.island = 0.035;
    s.island_x = 0.8;
    s.island_color = hex(0x2a1430);
    return s;
}

// Sets rocks and no island. Glitter is nearly white to suit the moon, and the polar sea, which has
// a different sky, turns it off.
SeaStyle moonlit_sea() {
    SeaStyle s;
    s.sky = moon_sky();
    s.horizon = 0.6;
    s.water_far = hex(0x1c2c4c);
    s.water_near = hex(0x03070f);
    s.glitter = hex(0xd0dcff);
    s.glitter_strength = 0.8;
    s.rocks = true;
    s.rock_color = hex(0x05070c);
    return s;
}

// The dusk sky sets no sun, and so no glitter colour is chosen here either. The harbour picture is
// a copy with a larger island on the other side.
SeaStyle blue_hour() {
    SeaStyle s;
    s.sky = dusk_sky();
    s.horizon = 0.6;
    s.water_far = hex(0x4a5a90);
    s.water_near = hex(0x0a1030);
    s.island = 0.05;
    s.island_x = 0.25;
    s.island_color = hex(0x141a34);
    return s;
}

// The sun sits far above the horizon, 0.15 against 0.52, unlike the sunset and golden seas, where
// the two nearly meet.
SeaStyle tropical_noon() {
    SeaStyle s;
    s.sky = day_sky();
    s.sky.clouds = 0.38;
    s.sky.sun.y = 0.15;
    s.sky.sun.x = 0.6;
    s.horizon = 0.52;
    s.water_far = hex(0x3aa6cc);
    s.water_near = hex(0x07566e);
    s.glitter = hex(0xfff8e0);
    s.glitter_strength = 0.7;
    s.island = 0.03;
    s.island_x = 0.2;
    s.island_color = hex(0x2a5a40);
    return s;
}

// Starts from the day sky but replaces its gradient, cloud cover, cloud colours and sun, so hardly
// anything of the daylight is left. It is the only style here that sets waves.
SeaStyle storm_front() {
    SeaStyle s;
    s.sky = day_sky();
    s.sky.gradient = {{0.0, hex(0x2a3040)}, {0.6, hex(0x58627a)}, {1.0, hex(0xa8b0bc)}};
    s.sky.clouds = 0.92;
    s.sky.cloud_light = hex(0xb4bccc);
    s.sky.cloud_shadow = hex(0x363c4c);
    // The radius is 0.0, so the sun counts only through its pale glow behind the clouds.
    s.sky.sun = {.visible = true, .x = 0.7, .y = 0.45, .radius = 0.0, .disc = hex(0xffffff), .glow = hex(0xe0e4f0),
                 .glow_strength = 0.35};
    s.horizon = 0.55;
    s.water_far = hex(0x5a6474);
    s.water_near = hex(0x141a24);
    s.glitter = hex(0xd8dce8);
    s.glitter_strength = 0.4;
    s.waves = 1.7;
    s.rocks = true;
    s.rock_color = hex(0x0e1016);
    return s;
}

SeaStyle golden_tide() {
    SeaStyle s;
    s.sky = golden_sky();
    // golden_sky() has the sun at (0.28, 0.47); it moves to (0.62, 0.5), still short of the
    // horizon at 0.57.
    s.sky.sun.x = 0.62;
    s.sky.sun.y = 0.5;
    s.horizon = 0.57;
    s.water_far = hex(0xa8a0a0);
    s.water_near = hex(0x1a2838);
    s.glitter = hex(0xffd890);
    return s;
}

// --- Space ---

SpaceStyle rose_nebula() {
    // A nebula picture with three colours of its own. Styles further down that need only a faint
    // background set two of them and leave nebula_c at its default.
    SpaceStyle s;
    s.nebula = 1.0;
    s.nebula_a = hex(0xff4f8b);
    s.nebula_b = hex(0x3b5cff);
    s.nebula_c = hex(0xffc36b);
    s.dust = 0.6;
    return s;
}

SpaceStyle veil_nebula() {
    SpaceStyle s;
    s.nebula = 1.0;
    s.nebula_a = hex(0x20c8b8);
    s.nebula_b = hex(0x6a3aff);
    s.nebula_c = hex(0xff7a40);
    s.nebula_scale = 1.4;
    s.dust = 0.45;
    return s;
}

SpaceStyle dust_pillars() {
    SpaceStyle s;
    s.nebula = 1.1;
    s.nebula_a = hex(0xff8a4a);
    s.nebula_b = hex(0x5a98ff);
    s.nebula_c = hex(0xffe0a0);
    s.nebula_scale = 0.8;
    s.dust = 0.95;
    return s;
}

// Serves two packs, once square and once as a tall picture, with a separate seed for each.
SpaceStyle ringed_giant() {
    SpaceStyle s;
    s.nebula = 0.3;
    s.nebula_a = hex(0x8a4aff);
    s.nebula_b = hex(0x2050c0);
    s.stars = 0.7;
    // The seven surface stops alternate between light and dark, which is what makes bands; a
    // steady ramp would give none. Positions are fractions, so the same planet fits a picture of
    // another size.
    s.planet = {.visible = true, .x = 0.45, .y = 0.55, .radius = 0.3,
                .surface = {{0.0, hex(0xe8d4a8)}, {0.2, hex(0xc8965e)}, {0.35, hex(0xf2e2c2)}, {0.5, hex(0xb07a48)},
                            {0.65, hex(0xe6c898)}, {0.8, hex(0x9a6a40)}, {1.0, hex(0xd8c0a0)}},
                .turbulence = 0.5, .atmosphere = hex(0xffd8a0), .atmosphere_strength = 0.35, .ring = true,
                .ring_color = hex(0xdcc8a4), .ring_tilt = 0.22, .ring_angle = -0.35, .light_x = -0.7, .light_y = -0.4};
    return s;
}

SpaceStyle ice_world() {
    SpaceStyle s;
    s.stars = 0.9;
    s.nebula = 0.25;
    s.nebula_a = hex(0x2a60ff);
    s.nebula_b = hex(0x20b0c0);
    // The colours change quickly between 0.45 and 0.6, from deep blue to pale ice, and slowly on
    // either side, which draws a clear border between the two.
    s.planet = {.visible = true, .x = 0.58, .y = 0.62, .radius = 0.34,
                .surface = {{0.0, hex(0x0e2a5a)}, {0.45, hex(0x2a5a9a)}, {0.52, hex(0x7aa8c8)}, {0.6, hex(0xd8eaf6)},
                            {1.0, hex(0xffffff)}},
                .rocky = true, .atmosphere = hex(0x7ab8ff), .atmosphere_strength = 0.8, .light_x = -0.8,
                .light_y = -0.5};
    // The light direction repeats that of the planet, so that both look lit by one sun; change
    // them together. A strength of 0.0 leaves the moon without an atmosphere.
    s.moon = {.visible = true, .x = 0.22, .y = 0.25, .radius = 0.06,
              .surface = {{0.0, hex(0x5a5a60)}, {0.5, hex(0x9a968e)}, {1.0, hex(0xd0ccc4)}}, .rocky = true,
              .atmosphere = hex(0x000000), .atmosphere_strength = 0.0, .light_x = -0.8, .light_y = -0.5};
    return s;
}

SpaceStyle red_planet() {
    SpaceStyle s;
    s.stars = 1.0;
    s.nebula = 0.35;
    s.nebula_a = hex(0xff6040);
    s.nebula_b = hex(0x4030a0);
    // With its centre at y = 0.82 and a radius of 0.55, part of the disc lies past the edge of the
    // frame. The moon below repeats the same light direction.
    s.planet = {.visible = true, .x = 0.5, .y = 0.82, .radius = 0.55,
                .surface = {{0.0, hex(0x4a1a10)}, {0.4, hex(0x8a3a20)}, {0.6, hex(0xc86a3a)}, {0.85, hex(0xe8a070)},
                            {1.0, hex(0xfff0e0)}},
                .rocky = true, .atmosphere = hex(0xff9a70), .atmosphere_strength = 0.5, .light_x = 0.5,
                .light_y = -0.9};
    s.moon = {.visible = true, .x = 0.75, .y = 0.3, .radius = 0.05,
              .surface = {{0.0, hex(0x50443c)}, {0.6, hex(0x9a8878)}, {1.0, hex(0xc8b8a8)}}, .rocky = true,
              .atmosphere = hex(0x000000), .atmosphere_strength = 0.0, .light_x = 0.5, .light_y = -0.9};
    return s;
}

// The nebula is held at 0.25 with two dark colours, so that it stays behind the galaxy.
SpaceStyle spiral_galaxy() {
    SpaceStyle s;
    s.stars = 0.8;
    s.galaxy = true;
    s.galaxy_y = 0.5;
    s.galaxy_size = 0.4;
    s.nebula = 0.25;
    s.nebula_a = hex(0x3a2a8a);
    s.nebula_b = hex(0x1a4a9a);
    return s;
}

// Stars at 1.6 are the densest setting here, above the 1.0 of the red planet.
SpaceStyle star_field() {
    SpaceStyle s;
    s.stars = 1.6;
    s.nebula = 0.45;
    s.nebula_a = hex(0x4060ff);
    s.nebula_b = hex(0xa040c0);
    s.nebula_c = hex(0x40c0ff);
    s.nebula_scale = 1.8;
    s.dust = 0.3;
    return s;
}

// --- Flat designs and vector art ---

PatternStyle pattern(PatternKind kind, std::array<Rgb, 6> palette, double scale = 1.0) {
    // The calls here all leave scale at 1.0. The palette needs six colours: a shorter list would
    // still compile, with the missing entries value-initialised.
    return PatternStyle{kind, palette, scale};
}

const std::array<Rgb, 6> WARM_MANDALA = {hex(0x1e1a3a), hex(0xf2b33d), hex(0xe8603c), hex(0x3cb4a8), hex(0xf6e7c1), hex(0x9b4dca)};
const std::array<Rgb, 6> JEWEL_BLOCKS = {hex(0x20243a), hex(0x3d7fd6), hex(0xe85d75), hex(0xf2c14e), hex(0x4bbf9a), hex(0x8e6bd1)};
const std::array<Rgb, 6> DEEP_WAVES = {hex(0x0b2545), hex(0x134074), hex(0x1d5a8a), hex(0x8da9c4), hex(0xeef4ed), hex(0x0b2545)};
const std::array<Rgb, 6> DECO_SUNRISE = {hex(0x1b1b3a), hex(0xf7b267), hex(0xf4845f), hex(0xfff1c1), hex(0x2a9d8f), hex(0x264653)};
const std::array<Rgb, 6> MEADOW_POLY = {hex(0x8ecae6), hex(0xcde8f6), hex(0xa7c957), hex(0x6a994e), hex(0x386641), hex(0x1f3a1a)};
// Shared by a mandala, a tile pattern and a vector night sky across two pack lists, so a new
// colour here changes all three.
const std::array<Rgb, 6> COSMIC = {hex(0x0a0820), hex(0x5a3ab8), hex(0xff6fa8), hex(0x4ad8f0), hex(0xf8e8ff), hex(0x2a1a68)};
// Used for a vector mandala and for the sunburst in a demo pack.
const std::array<Rgb, 6> EMBER = {hex(0x1a0e14), hex(0xff7a3d), hex(0xc2304a), hex(0xffd27a), hex(0x6a1a3a), hex(0xfff4e0)};
const std::array<Rgb, 6> NOIR = {hex(0x0c0c10), hex(0x8a1a2a), hex(0x2a2a34), hex(0xe8d8c8), hex(0x4a4a58), hex(0xc83a3a)};

// The stops come by value and are moved on, so a caller may keep its own list. The palette is left
// at its default, since this kind of picture is described by sky, sun, haze and near.
SvgStyle svg_landscape(std::vector<GradientStop> sky, Rgb sun, double sun_x, double sun_y, Rgb haze, Rgb near) {
    SvgStyle s;
    s.kind = SvgKind::landscape;
    s.sky = std::move(sky);
    s.sun = sun;
    s.sun_x = sun_x;
    s.sun_y = sun_y;
    s.haze = haze;
    s.near = near;
    return s;
}

// For the kinds that are described by a palette. The sky may be empty, as it is for the mandala;
// sun, haze and near stay at their defaults.
SvgStyle svg_of(SvgKind kind, std::vector<GradientStop> sky, std::array<Rgb, 6> palette) {
    SvgStyle s;
    s.kind = kind;
    s.sky = std::move(sky);
    s.palette = palette;
    return s;
}

SvgStyle svg_sea(std::vector<GradientStop> sky, Rgb sun, double sun_x, double sun_y, Rgb haze, Rgb near) {
    SvgStyle s = svg_landscape(std::move(sky), sun, sun_x, sun_y, haze, near);
    // Has to come after the call, which sets the kind to landscape.
    s.kind = SvgKind::seascape;
    return s;
}

// Painting accepts each of the style types used here, so landscapes, seas, space scenes, patterns
// and vector pictures all fit into one list.
Picture pic(std::string path, int width, int height, std::uint64_t seed, Painting painting) {
    return Picture{std::move(path), width, height, seed, std::move(painting)};
}

// Sizes: tall phone pictures, a squarer one, and small palettised ones for BMP.
constexpr int PW = 1080, PH = 1920;
// A 3:4 shape, against 9:16 for the phone pictures.
constexpr int MW = 1200, MH = 1600;
constexpr int SQ = 1024;
// 480 * 16 / 9 is 853.3, taken up to 854. That makes 409920 pixels, or about 400 kB at one byte
// each, where 24 bits per pixel would need three times as much.
constexpr int BW = 480, BH = 854;
// The demo size is 9:16 as well, with 921600 pixels instead of the 2073600 of a full phone
// picture.
constexpr int DW = 720, DH = 1280;

}  // namespace

// The hundreds of a seed give the pack and the rest the place in it: 203 is the third picture of
// the second pack. No seed occurs twice, so a style that appears in two packs still has its own
// seed in each. Every pack holds all five file types, and the svg paths go with the SvgStyle
// entries.
std::vector<PackPlan> packaged_packs() {
    // These lists are const and are copied into the styles that take them.
    const std::vector<GradientStop> sunset_stops = {
        {0.0, hex(0x2a2460)}, {0.45, hex(0x8a4a8a)}, {0.8, hex(0xf08a6a)}, {1.0, hex(0xffd08a)}};
    const std::vector<GradientStop> meadow_stops = {{0.0, hex(0x4a8ad0)}, {0.6, hex(0xa8d0f0)}, {1.0, hex(0xf0f4e0)}};
    const std::vector<GradientStop> night_stops = {{0.0, hex(0x03040e)}, {0.6, hex(0x101a40)}, {1.0, hex(0x2a1e58)}};
    const std::vector<GradientStop> ocean_stops = {{0.0, hex(0x1a4a8a)}, {0.5, hex(0x5a8ac0)}, {0.85, hex(0xf0b890)}, {1.0, hex(0xffd8a0)}};
    return {
        PackPlan{"default",
                 {
                     pic("alpine_dawn.jpg", PW, PH, 101, alpine_dawn()),
                     pic("golden_hills.jpg", PW, PH, 102, golden_hills()),
                     pic("mirror_lake.jpg", PW, PH, 103, mirror_lake()),
                     pic("calm_sunset_sea.webp", PW, PH, 104, sunset_bay()),
                     pic("northern_lights.webp", PW, PH, 105, northern_lights()),
                     pic("cloud_castles.jpg", MW, MH, 106, cloud_castles()),
                     pic("ringed_giant.jpg", SQ, SQ, 107, ringed_giant()),
                     pic("mandala_sun.png", SQ, SQ, 108, pattern(PatternKind::mandala, WARM_MANDALA)),
                     pic("tumbling_blocks.bmp", BW, BH, 109, pattern(PatternKind::tumbling_blocks, JEWEL_BLOCKS)),
                     pic("vector_valley.svg", PW, PH, 110,
                         svg_landscape(sunset_stops, hex(0xffe4b0), 0.5, 0.36, hex(0xd89aa8), hex(0x2a1834))),
                 }},
        PackPlan{"starter-meadows",
                 {
                     pic("spring_hills.jpg", PW, PH, 201, spring_hills()),
                     pic("morning_meadow.webp", PW, PH, 202, [] {
                         // The lambda runs at once and returns a changed copy, so a variant needs
                         // no function of its own. Assigning the sky drops the clouds and sun that
                         // spring_hills() had set, while its flowers and hill shapes stay.
                         LandscapeStyle s = spring_hills();
                         s.sky = dawn_sky();
                         s.haze = hex(0xd0b8c0);
                         s.near = hex(0x34502a);
                         s.trees = true;
                         return s;
                     }()),
                     pic("lake_reflection.jpg", PW, PH, 203, emerald_fjord()),
                     pic("misty_valley.jpg", PW, PH, 204, misty_valley()),
                     pic("summer_clouds.webp", MW, MH, 205, cloud_castles()),
                     pic("lowpoly_meadow.png", SQ, SQ, 206, pattern(PatternKind::low_poly, MEADOW_POLY)),
                     pic("meadow_dawn.bmp", BW, BH, 207, golden_hills()),
                     pic("meadow_vector.svg", PW, PH, 208,
                         svg_landscape(meadow_stops, hex(0xfffbe8), 0.72, 0.2, hex(0x9ac0b0), hex(0x1f4a24))),
                 }},
        PackPlan{"starter_ocean",
                 {
                     pic("sunset_bay.jpg", PW, PH, 301, sunset_bay()),
                     pic("moonlit_sea.webp", PW, PH, 302, moonlit_sea()),
                     pic("blue_hour.jpg", PW, PH, 303, blue_hour()),
                     pic("tropical_noon.jpg", PW, PH, 304, tropical_noon()),
                     pic("storm_front.webp", PW, PH, 305, storm_front()),
                     pic("golden_tide.jpg", MW, MH, 306, golden_tide()),
                     pic("wave_tiles.png", SQ, SQ, 307, pattern(PatternKind::truchet, DEEP_WAVES)),
                     pic("harbor_dusk.bmp", BW, BH, 308, [] {
                         // Moves the island from 0.25 to 0.7, enlarges it from 0.05 to 0.07 and
                         // adds rocks in their default colour.
                         SeaStyle s = blue_hour();
                         s.island_x = 0.7;
                         s.island = 0.07;
                         s.rocks = true;
                         return s;
                     }()),
                     pic("ocean_vector.svg", PW, PH, 309,
                         svg_sea(ocean_stops, hex(0xfff0c8), 0.62, 0.52, hex(0xa0a8c8), hex(0x0c2a4a))),
                 }},
        PackPlan{"mega_landscapes",
                 {
                     pic("titan_peaks.jpg", PW, PH, 401, titan_peaks()),
                     pic("crimson_dusk.webp", PW, PH, 402, crimson_dusk()),
                     pic("glacier_night.jpg", PW, PH, 403, glacier_night()),
                     pic("red_canyon.jpg", PW, PH, 404, red_canyon()),
                     pic("emerald_fjord.webp", PW, PH, 405, emerald_fjord()),
                     pic("aurora_lake.jpg", MW, MH, 406, northern_lights()),
                     pic("deco_sunrise.png", PW, PH, 407, pattern(PatternKind::sunburst, DECO_SUNRISE)),
                     pic("canyon_evening.bmp", BW, BH, 408, crimson_dusk()),
                     pic("mega_mandala.svg", SQ, SQ, 409, svg_of(SvgKind::mandala, {}, EMBER)),
                 }},
        PackPlan{"deep_space",
                 {
                     pic("nebulae/rose_nebula.jpg", PW, PH, 501, rose_nebula()),
                     pic("nebulae/veil_nebula.webp", PW, PH, 502, veil_nebula()),
                     pic("nebulae/dust_pillars.jpg", PW, PH, 503, dust_pillars()),
                     pic("planets/ringed_amber.jpg", PW, PH, 504, ringed_giant()),
                     pic("planets/ice_world.webp", PW, PH, 505, ice_world()),
                     pic("planets/red_dawn.jpg", MW, MH, 506, red_planet()),
                     pic("spiral_galaxy.jpg", SQ, SQ, 507, spiral_galaxy()),
                     pic("star_field.bmp", BW, BH, 508, star_field()),
                     pic("cosmic_mandala.png", SQ, SQ, 509, pattern(PatternKind::mandala, COSMIC)),
                     pic("constellations.svg", PW, PH, 510, svg_of(SvgKind::night_sky, night_stops, COSMIC)),
                 }},
    };
}

// Demo pictures are all 720 by 1280 and use only jpg, webp and png. The seeds carry on from the
// packaged ones at 601, in the same scheme. The price is text, not a number to calculate with.
std::vector<DemoPack> demo_packs() {
    return {
        DemoPack{"golden-sunsets", "Golden Sunsets", "Free", 0,
                 {
                     pic("sunset_ridge.jpg", DW, DH, 601, crimson_dusk()),
                     pic("sunset_sea.webp", DW, DH, 602, sunset_bay()),
                     pic("golden_evening.jpg", DW, DH, 603, golden_hills()),
                     pic("sunset_tide.webp", DW, DH, 604, golden_tide()),
                     pic("deco_sunset.png", DW, DH, 605, pattern(PatternKind::sunburst, EMBER)),
                     pic("dawn_peaks.jpg", DW, DH, 606, alpine_dawn()),
                 }},
        DemoPack{"aurora-nights", "Aurora Nights", "$1.99", 0,
                 {
                     pic("aurora_lake.jpg", DW, DH, 701, northern_lights()),
                     pic("aurora_peaks.webp", DW, DH, 702, [] {
                         LandscapeStyle s = glacier_night();
                         // Swaps the moonlit sky for the aurora as a whole, so the moon goes too;
                         // the peaks and their blue snow remain. The base then moves from 0.4 to
                         // 0.3.
                         s.sky = aurora_sky();
                         s.sky.aurora.base = 0.3;
                         return s;
                     }()),
                     pic("green_curtains.jpg", DW, DH, 703, [] {
                         LandscapeStyle s = northern_lights();
                         s.lake = false;
                         // One band more than aurora_sky() sets.
                         s.sky.aurora.bands = 3;
                         return s;
                     }()),
                     pic("violet_sky.webp", DW, DH, 704, [] {
                         LandscapeStyle s = northern_lights();
                         // Only the two curtain colours change, so this picture keeps the lake and
                         // the shape of the aurora.
                         s.sky.aurora.low = hex(0xff5ab0);
                         s.sky.aurora.high = hex(0x6a5aff);
                         return s;
                     }()),
                     pic("polar_sea.jpg", DW, DH, 705, [] {
                         SeaStyle s = moonlit_sea();
                         s.sky = aurora_sky();
                         // aurora_sky() sets no sun or moon to be reflected, so the 0.8 inherited
                         // from the moonlit sea is taken back to zero.
                         s.glitter_strength = 0.0;
                         return s;
                     }()),
                     pic("aurora_tiles.png", DW, DH, 706, pattern(PatternKind::tumbling_blocks, COSMIC)),
                 }},
        DemoPack{"eclipse-noir", "Eclipse Noir", "$2.99", 18,
                 {
                     pic("blood_moon.jpg", DW, DH, 801, [] {
                         LandscapeStyle s = glacier_night();
                         // sky.sun holds the moon here, as moon_sky() put it there. Its place and
                         // size are kept, and the snow with its blue tint is switched off.
                         s.sky.sun.disc = hex(0xc8402a);
                         s.sky.sun.glow = hex(0x8a1a1a);
                         s.haze = hex(0x3a1a24);
                         s.snow = false;
                         return s;
                     }()),
                     pic("dark_tide.webp", DW, DH, 802, [] {
                         SeaStyle s = storm_front();
                         // Recolours the sky, clouds and water only. The heavy cloud cover, high
                         // waves and rocks of the storm are what this picture takes over.
                         s.sky.gradient = {{0.0, hex(0x06060a)}, {0.6, hex(0x1a1620)}, {1.0, hex(0x4a2a30)}};
                         s.sky.cloud_light = hex(0x5a4a54);
                         s.sky.cloud_shadow = hex(0x0e0a10);
                         s.water_far = hex(0x2a2028);
                         s.water_near = hex(0x050407);
                         return s;
                     }()),
                     pic("black_sun.jpg", DW, DH, 803, [] {
                         SpaceStyle s = red_planet();
                         // The light now comes straight along the vertical, where red_planet() has
                         // it slanted at (0.5, -0.9). With nearly black surface stops, the red
                         // atmosphere is left as the strongest colour of the planet.
                         s.planet.light_x = 0.0;
                         s.planet.light_y = -1.0;
                         s.planet.surface = {{0.0, hex(0x0a0a0e)}, {0.6, hex(0x2a2a34)}, {1.0, hex(0x4a4a58)}};
                         s.planet.atmosphere = hex(0xff3a2a);
                         return s;
                     }()),
                     pic("crimson_nebula.webp", DW, DH, 804, [] {
                         SpaceStyle s = dust_pillars();
                         // All three nebula colours are replaced together; leaving one out would
                         // let an orange or blue from the dust pillars show through.
                         s.nebula_a = hex(0xc81a2a);
                         s.nebula_b = hex(0x2a1a4a);
                         s.nebula_c = hex(0xff8a5a);
                         return s;
                     }()),
                     pic("noir_mandala.png", DW, DH, 805, pattern(PatternKind::mandala, NOIR)),
                     pic("midnight_ridge.jpg", DW, DH, 806, [] {
                         LandscapeStyle s = crimson_dusk();
                         // The sun keeps its disc colour and its height of 0.5 from
                         // crimson_dusk(); the gradient, glow, haze and near colour are darkened
                         // around it.
                         s.sky.gradient = {{0.0, hex(0x050308)}, {0.5, hex(0x1e0a18)}, {0.85, hex(0x5a1422)}, {1.0, hex(0x8a2a2a)}};
                         s.sky.sun.glow = hex(0xa02020);
                         s.haze = hex(0x4a1820);
                         s.near = hex(0x050205);
                         return s;
                     }()),
                 }},
    };
}

}  // namespace picgen
