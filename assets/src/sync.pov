// Ferrolume sync toggle sprite: one 150 x 165 frame of the face around the
// two-position toggle at (304, 400), seen with the same camera and lights as
// the pedal skin, at skin position (200, 335). It mirrors the mode lever
// across the pedal's centre line: position names to its left, its caption
// below.
//
// Declared from the command line:
//   SyncPos   0 = down ("Off"), 1 = up ("On")
// tools/render-assets.sh fades each frame's edge into transparency so that
// it blends into the skin, and stacks the two frames.

#version 3.7;

#include "ferrolume.inc"

#ifndef (SyncPos) #declare SyncPos = 1; #end

#declare SyncX = 2 * 627 - LeverX;
#declare SyncY = LeverY;
#declare SyncBands = array[2] { LeverBands[2], LeverBands[0] }
#declare SyncNames = array[2] { "Off", "On" }
#declare SyncTilts = array[2] { -50, 50 }

TopCamera(200, 335, 150, 165)

KeyLight()
FillLight()

// Everything of the skin's scene that may light, shade or mirror this part.
object { Floor }
object { StudioReflector }
object { Enclosure }
object { Jacks }
KnobAt(KnobRow[0][0], KnobRow[0][1])
KnobAt(KnobRow[1][0], KnobRow[1][1])

// Text whose right end stops at 0 (otherwise as PrintText).
#macro PrintTextRight(Font, Str, Size, Track)
  #local T = text { ttf Font Str 1, Track * x }
  #local Mx = max_extent(T);
  object {
    T
    translate <-Mx.x, -0.365, 0>
    scale <Size, Size, 0.3>
    translate -0.35 * z
  }
#end

object { LeverNut translate P(SyncX, SyncY) }
PrintAt(FontBold, "SYNC", 16, 0.18, SyncX, 484, T_Ink)
#for (I, 0, 1)
  object {
    PrintTextRight(FontPlain, SyncNames[I], 21, 0.02)
    translate P(2 * 627 - 1008, SyncBands[I])
    texture { T_Ink }
  }
  box { PZ(2 * 627 - 1001, SyncBands[I] - 1, -0.35), PZ(2 * 627 - 990, SyncBands[I] + 1, -0.05) texture { T_Ink } }
#end

object { LeverBat(SyncTilts[SyncPos]) translate P(SyncX, SyncY) }
