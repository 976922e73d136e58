// Ferrolume pedal skin: front view of the whole pedal on black.
// Rendered at 1254 x 1254; see tools/render-assets.sh.

#version 3.7;

#include "ferrolume.inc"

TopCamera(0, 0, SkinSize, SkinSize)

KeyLight()
FillLight()

object { Floor }
object { StudioReflector }
object { Enclosure }
object { Jacks }

// ---- knobs with their names and scales -----------------------------------
#for (I, 0, 4)
  KnobAt(KnobRow[I][0], KnobRow[I][1])
  PrintAt(FontBold, KnobNames[I], 21, 0.12, KnobRow[I][0], KnobRow[I][1] + 92, T_Ink)
#end

// Steps knob: the five positions, 24 degrees apart.
#declare StepLabels = array[5] { "1", "2", "4", "8", "16" }
#for (I, 0, 4)
  #declare A = radians(-41 + 24 * I);
  #declare SX = KnobRow[0][0] + 80 * sin(A);
  #declare SY = KnobRow[0][1] - 80 * cos(A);
  PrintAt(FontBold, StepLabels[I], 19, 0.0, SX, SY, T_Ink)
  // small dot between the knob well and the number
  cylinder { PZ(KnobRow[0][0] + 66 * sin(A), KnobRow[0][1] - 66 * cos(A), -0.05),
             PZ(KnobRow[0][0] + 66 * sin(A), KnobRow[0][1] - 66 * cos(A), -0.35), 2.2
             texture { T_Ink } }
#end

// Continuous knobs: eleven ticks over -150..+150 degrees.
#for (K, 1, 4)
  #for (I, 0, 10)
    #declare A = radians(-150 + 30 * I);
    #declare L = ((I = 0) | (I = 5) | (I = 10) ? 11 : 6);
    object {
      box { <-1.3, 64, -0.35>, <1.3, 64 + L, -0.05> }
      rotate -degrees(A) * z
      translate P(KnobRow[K][0], KnobRow[K][1])
      texture { T_Ink }
    }
  #end
#end

// ---- lever surround and position names -----------------------------------
object { LeverNut translate P(LeverX, LeverY) }
PrintAt(FontBold, "MODE", 16, 0.18, LeverX, 484, T_Ink)
#declare LeverNames = array[3] { "Binary", "Analytical", "Difference" }
#for (I, 0, 2)
  object {
    PrintTextLeft(FontPlain, LeverNames[I], 21, 0.02)
    translate P(1008, LeverBands[I])
    texture { T_Ink }
  }
#end
object { LeverGuides }

// ---- name plate ----------------------------------------------------------
PrintAt(FontBold, "FERROLUME", 64, 0.16, 627, 520, T_InkCopper)
box { PZ(372, 571, -0.35), PZ(882, 573, -0.05) texture { T_InkCopper } }
PrintAt(FontPlain, "SEQUENTIAL MODULATION", 17, 0.35, 627, 597, T_Ink)

PrintAt(FontBold, "Quorvane", 26, 0.04, 627, 1082, T_Ink)

// ---- LED and footswitch --------------------------------------------------
object { LedLit translate P(LedX, LedY) }
object { FootSwitch translate P(FootX, FootY) }
