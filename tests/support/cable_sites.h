// The kinds of site a cable is built at, over the sample catalogs of
// examples/customize.lsp: the round shape as the default (as the samples
// set it), a flat shape as the default, and a shape registered without any
// bend radii ("Bare": kro-register-cable and no kro-register-bends, as a
// plain customization does) as the default. Each site names a shape that is
// not its default too, picked in the main dialog. The round-trip tests and
// the session fuzzer run on the same sites.
#pragma once

#include <string>

namespace test {

// Registers the shapes the sites use beyond the samples (read in the cable
// package once the samples are loaded; loading it again changes nothing),
// and (cable-section-area params): the area of the section a size row of
// any of the sites' shapes draws, NIL for a size of no known shape.
inline constexpr const char* kSiteShapes = R"LISP(
(in-package "LUMO-CABLES")
(kro-register-cable "Bare"
                    :display-name "Bare cable"
                    :function 'draw-round-cable
                    :columns '(:diameter :min_str_dist)
                    :columnnames '("Diameter" "Min. straight")
                    :displaycolumns '(:diameter)
                    :types '(:length :length)
                    :units '(:mm :mm)
                    :contents '((5 20) (10 40)))
(defun cable-section-area (params)
  (let ((d (getf params :diameter)) (w (getf params :width)) (h (getf params :height)))
    (cond ((and (realp d) (plusp d)) (* pi d d 1/4))
          ((and (realp w) (realp h) (plusp h) (>= w h)) (+ (* (- w h) h) (* pi h h 1/4))))))
)LISP";

// A shape of a site: its name, its display name (as picked), a size (its
// row in the shape's catalog), the section's area of that size, and the
// bend radius a person types for a path with corners where the catalog's
// first does not do (0: the catalog's first, typed by no one).
struct SiteShape {
  const char* uid;
  const char* display;
  int row;
  double area;  // mm²
  double bend;  // mm
};

inline constexpr double kPi = 3.14159265358979323846;

inline constexpr SiteShape kRound6 = {"Round", "Round cable", 1, kPi * 9, 0};
inline constexpr SiteShape kRound8 = {"Round", "Round cable", 2, kPi * 16, 40};
inline constexpr SiteShape kFlat20 = {"Flat", "Flat cable", 1, 18 * 2 + kPi, 20};
inline constexpr SiteShape kFlat10 = {"Flat", "Flat cable", 0, 8 * 2 + kPi, 20};
inline constexpr SiteShape kBare5 = {"Bare", "Bare cable", 0, kPi * 25 / 4, 20};
inline constexpr SiteShape kBare10 = {"Bare", "Bare cable", 1, kPi * 25, 40};

struct CableSite {
  const char* name;
  const char* use;  // the form that makes the site (read in the cable package)
  SiteShape shape;  // the default shape at its default size
  SiteShape other;  // a shape that is not the default, picked
};

inline constexpr CableSite kCableSites[] = {
    {"round", "(kro-set-default-shape \"Round\" 1)", kRound6, kFlat10},
    {"flat", "(kro-set-default-shape \"Flat\" 1)", kFlat20, kBare10},
    {"bare", "(kro-set-default-shape \"Bare\" 0)", kBare5, kRound8},
};

// The site of that name; the round one for a name of none.
inline const CableSite& cable_site(const std::string& name) {
  for (const CableSite& s : kCableSites)
    if (name == s.name) return s;
  return kCableSites[0];
}

}  // namespace test
