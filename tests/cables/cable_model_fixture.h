// A cable model to test against: the cable plug-in loaded, the points and
// components tables, a shape "Round" with its connectors and components, and
// helpers to lay out a path in the points table from Lisp.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"
#include "host/ui/viewport.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace test {

// The catalogs and tables, and (path '((x y z) ...) :rad r): the table rows of
// a straight-row path with the cable's bend radius r.
constexpr const char* kCableModel = R"LISP(
(in-package "CL-USER")
(host-create-logical-table "Round" :columns '(:diameter :min_str_dist) :keycolumns '(:diameter)
  :types '(:length :length) :contents '((7 20)))
(host-create-logical-table "Round-connectors" :columns '(:part_num :min_str :tip_dist :ref_plane_offset)
  :types '(:string :length :length :length) :contents '(("C-15" 10 5 0)))
(host-create-logical-table "Round-components" :columns '(:part_num :min_str :allow_on_bend)
  :types '(:string :length nil) :contents '(("Clip" 12.5 t)))
(unless (host-logical-table-p kro::*kro-points-table*)
  (host-create-logical-table kro::*kro-points-table*
    :columns '(:num :x_coor :y_coor :z_coor :rad :feedback :str_seg :bnd_seg :bnd_ang :bnd_plane :sub_points :seg_type)
    :types '(:number :length :length :length :length nil :length :length :angle nil nil nil)))
(unless (host-logical-table-p kro::*kro-comps-table*)
  (host-create-logical-table kro::*kro-comps-table*
    :columns '(:num :component :rot_angle :color :dist_len :dist_perc :dist_type :from_end)
    :types '(:number :string :angle nil :length nil nil nil)))
(kro::set-cable-var :shape-uid "Round")
(kro::set-cable-var :current-shape-params '(:diameter 7 :min_str_dist 20))
(defun pt (x y z) (make-gpnt3d :x x :y y :z z))
(defun path (points &key (rad 0))
  (kro::set-cable-var :bend_rad rad)
  (kro::update-table-with-points-rad-list
    (mapcar (lambda (p) (list (apply #'pt p) rad :line)) points)))
(defun markers () (modeler:viewport :markers))
)LISP";

class CableModel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    std::string loaded = test::printed(kCableModel);
    ASSERT_EQ(loaded.rfind("ERROR", 0), std::string::npos) << loaded;
    host::viewports().clear();
    host::message_log().clear();
  }
  static std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }
};

}  // namespace test
