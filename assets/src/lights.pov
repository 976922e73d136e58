// Ferrolume step lights sprite: one 464 x 80 frame of the face between the
// name plate and the LED, at skin position (395, 612), seen with the same
// camera and lights as the pedal skin. Two rows of sixteen small lights, 28
// pixels apart, centred on the pedal: the left channel's steps at y = 634,
// the right channel's at y = 670.
//
// Declared from the command line:
//   LightsPass   0 = every light dark, 1 = every light fully lit,
//                2 = the ring that marks the step that plays, alone, on
//                    transparency (rendered with +UA)
// tools/render-assets.sh fades the edges of the first two frames into
// transparency so that they blend into the skin, and stacks the three.

#version 3.7;

#include "ferrolume.inc"

#ifndef (LightsPass) #declare LightsPass = 0; #end

TopCamera(395, 612, 464, 80)

#declare StepLightX0 = 417;
#declare StepLightPitch = 28;
#declare StepLightRows = array[2] { 634, 670 }

#declare T_LensDark = texture {
  pigment { color rgb <0.16, 0.055, 0.02> }
  finish { ambient 0 diffuse 0.25 specular 0.9 roughness 0.004 reflection 0.06 }
}
#declare T_LensLit = texture {
  pigment {
    spherical
    color_map {
      [0.00 rgb <0.85, 0.10, 0.02>]
      [0.55 rgb <1.00, 0.34, 0.06>]
      [0.85 rgb <1.00, 0.72, 0.30>]
      [1.00 rgb <1.00, 0.92, 0.70>]
    }
    scale 5.6
  }
  finish { ambient 0 emission 1.25 diffuse 0 specular 0.8 roughness 0.004 reflection 0.06 }
}

#macro StepLight(Lit) // Lit: 1 lit, 0 dark
  union {
    // black print round the light
    cylinder { <0, 0, 0>, <0, 0, -0.3>, 9.5 texture { T_Well } }
    // chrome bezel
    difference {
      cylinder { <0, 0, 0>, <0, 0, -2.2>, 7.6 }
      cylinder { <0, 0, 1>, <0, 0, -3>, 5.6 }
      texture { T_Chrome }
    }
    // lens
    sphere {
      0, 1 scale <5.6, 5.6, 3.2> translate -0.8 * z
      #if (Lit) texture { T_LensLit } #else texture { T_LensDark } #end
      no_shadow
    }
    #if (Lit)
      // glow round the lens, kept inside the light's cell
      disc {
        <0, 0, -2.6>, -z, 12.5
        texture {
          pigment {
            spherical
            color_map {
              [0.00 rgbt <1.00, 0.22, 0.02, 1.00>]
              [0.40 rgbt <1.00, 0.28, 0.04, 0.75>]
              [1.00 rgbt <1.00, 0.45, 0.10, 0.35>]
            }
            scale 12.5
          }
          finish { ambient 0 emission 1 diffuse 0 specular 0 reflection 0 }
        }
        no_shadow
      }
    #end
  }
#end

#if (LightsPass = 2)
  // The marker ring alone: a thin warm-white ring round the light's print.
  background { rgbt <0, 0, 0, 1> }
  #for (Row, 0, 1)
    #for (I, 0, 15)
      torus {
        11.2, 1.0 rotate 90 * x
        translate PZ(StepLightX0 + I * StepLightPitch, StepLightRows[Row], -1)
        texture { pigment { color rgb <1.00, 0.86, 0.62> } finish { ambient 0 emission 1.1 diffuse 0 } }
        no_shadow
      }
    #end
  #end
#else
  KeyLight()
  FillLight()

  // Everything of the skin's scene that may light, shade or mirror this part.
  object { Floor }
  object { StudioReflector }
  object { Enclosure }
  object { Jacks }

  #for (Row, 0, 1)
    #for (I, 0, 15)
      object { StepLight(LightsPass) translate P(StepLightX0 + I * StepLightPitch, StepLightRows[Row]) }
    #end
  #end
#end
