// Ferrolume mode lever sprite: one 100 x 120 frame of the lever, seen with
// the same camera and lights as the pedal skin, at skin position (900, 340).
//
// Declared from the command line:
//   LeverPos   0 = up ("Binary"), 1 = middle ("Analytical"), 2 = down ("Difference")
//   LeverPass  0 = nut and bat alone on a transparent background
//              1 = face and nut with the bat casting its shadow but unseen
//              2 = face and nut without the bat (reference for the shadow)
// tools/render-assets.sh turns the three passes into one RGBA frame.

#version 3.7;

#include "ferrolume.inc"

#ifndef (LeverPos)  #declare LeverPos = 1;  #end
#ifndef (LeverPass) #declare LeverPass = 0; #end

#declare LeverTilts = array[3] { 50, 0, -50 }

TopCamera(900, 340, 100, 120)

background { rgbt <0, 0, 0, 1> }

KeyLight()
FillLight()

object { StudioReflector }

#if (LeverPass = 0)
  object { Floor no_image }
  object { Enclosure no_image }
  object { LeverGuides no_image }
#else
  object { Floor }
  object { Enclosure }
  object { LeverGuides }
#end

object { LeverNut translate P(LeverX, LeverY) }

#switch (LeverPass)
  #case (0)
    object { LeverBat(LeverTilts[LeverPos]) translate P(LeverX, LeverY) }
  #break
  #case (1)
    object { LeverBat(LeverTilts[LeverPos]) translate P(LeverX, LeverY) no_image no_reflection }
  #break
#end
