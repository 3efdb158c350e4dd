// The geometry kernel's curve classes as plug-ins use them natively: points,
// vectors and transformations, lines, circles and B-splines in 3D and in a
// workplane's 2D space, points on curves, bounded curve segments (arc_on_cv),
// planes, smooth approximation and the kernel's resolution. Plain C++ types;
// the kernel objects behind them stay inside libhost.
//
// Curves are immutable and shared: makers and segments answer
// std::shared_ptr<const T>. A pt_on_cv refers to its curve without owning it
// (the curve must outlive it); an arc_on_cv owns its curve.
//
// Failures a caller is expected to meet (a segment or an approximation the
// kernel cannot make, a B-spline whose data the kernel rejects) are results
// to test. geo_error is thrown only for misuse: evaluating a rejected
// B-spline, a zero vector made a unit vector.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// ------------------------------------------------------------ errors and resolution

// A kernel failure with the kernel's code (2: a geometric computation failed).
class geo_error : public std::runtime_error {
 public:
  explicit geo_error(int code, const std::string& what = "geometry kernel error")
      : std::runtime_error(what), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// The kernel's tolerances.
class resolution {
 public:
  explicit resolution(double resabs) : resabs_(resabs) {}
  // Two positions closer than this (mm) are one.
  double resabs() const { return resabs_; }
  // a and b are equal within eps (never for a NaN).
  bool double_equal_eps(double a, double b, double eps) const;

 private:
  double resabs_;
};

// The host's geometric resolution.
const resolution& get_k2_geores();

// ------------------------------------------------------------ points, vectors, transformations

class VECTOR3 {
 public:
  constexpr VECTOR3() = default;
  constexpr VECTOR3(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  double length() const;

 private:
  double x_ = 0, y_ = 0, z_ = 0;
};

class UNITVEC3 {
 public:
  // Normalises v; geo_error for a vector shorter than the resolution.
  explicit UNITVEC3(const VECTOR3& v);
  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  static const UNITVEC3 axis_x, axis_y, axis_z;

 private:
  constexpr UNITVEC3(double x, double y, double z, bool) : x_(x), y_(y), z_(z) {}
  double x_, y_, z_;
};

class POSITION3 {
 public:
  constexpr POSITION3() = default;
  constexpr POSITION3(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  double distance(const POSITION3& other) const;
  static const POSITION3 origin;

 private:
  double x_ = 0, y_ = 0, z_ = 0;
};

// A rigid motion: p * T is the position p moved by T; (A * B) moves by A, then by B.
class TRANSFORM3 {
 public:
  constexpr TRANSFORM3() = default;  // the identity
  // The rotation R (rows; orthonormal) and the translation t: p * T = R p + t.
  TRANSFORM3(const double rotation[3][3], const double translation[3]);
  static const TRANSFORM3 identity;
  double rotation(int row, int column) const { return r_[row][column]; }
  double translation(int i) const { return t_[i]; }

 private:
  double r_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double t_[3] = {0, 0, 0};
};

POSITION3 operator*(const POSITION3& p, const TRANSFORM3& t);
TRANSFORM3 operator*(const TRANSFORM3& first, const TRANSFORM3& second);

// ------------------------------------------------------------ curves

// Kernel types. A type test answers true for the type itself and for the
// types derived from it.
enum class ENTITY_TYPE {
  curve,
  curve3,       // a 3D curve
  curve2,       // a 2D curve in a workplane's space
  straight,     // curve3
  circle,       // curve3
  bspline_cv,   // curve3
  straight2,    // curve2
  circle2,      // curve2
  bspline_cv2,  // curve2
};

class pt_on_cv;
class bspline_cv;

class curve {
 public:
  // The kernel's own curve (defined in host/native/kernel_occt.h).
  struct geom;

  virtual ~curve();
  curve(const curve&) = delete;
  curve& operator=(const curve&) = delete;

  virtual ENTITY_TYPE type() const = 0;
  bool is_type(ENTITY_TYPE t) const;
  bool is_2d() const { return is_type(ENTITY_TYPE::curve2); }
  // False for a closed curve: a circle, a periodic curve, or one whose ends
  // coincide within the resolution.
  bool is_open() const;
  // The parameter range (infinite for a line).
  double start_param() const;
  double end_param() const;
  // The distance of p from the curve (over its parameter range); foot, when
  // given, becomes the nearest point. A 2D curve lies in the plane z = 0.
  double closest_point(const POSITION3& p, pt_on_cv* foot = nullptr) const;
  // The same over the parameters t0 <= t <= t1 of the curve only (clamped
  // to its range): a search near a point's expected foot costs a fraction
  // of one over a long B-spline.
  double closest_point(const POSITION3& p, double t0, double t1, pt_on_cv* foot = nullptr) const;

  // geo_error for a B-spline the kernel rejected.
  const geom& kernel() const;

 protected:
  explicit curve(std::shared_ptr<const geom> g);
  std::shared_ptr<const geom> geom_;  // null only for a rejected B-spline
};

using curve_ptr = std::shared_ptr<const curve>;

class curve3 : public curve {
 public:
  explicit curve3(std::shared_ptr<const geom> g) : curve(std::move(g)) {}
  ENTITY_TYPE type() const override { return ENTITY_TYPE::curve3; }

  // A smooth B-spline within tol of cv between parameters t0 < t1, running
  // from t0 to t1, or null when the kernel finds none. continuity 0 asks for
  // the smoothest joins the kernel makes at that order (tangent-continuous
  // for cubics), n > 0 for continuity of derivative n at most; max_order
  // bounds the order (4: cubic).
  static std::shared_ptr<const bspline_cv> smooth_approximation(const curve3& cv, double t0, double t1, double tol,
                                                                int continuity, int max_order);
};

class curve2 : public curve {
 public:
  explicit curve2(std::shared_ptr<const geom> g) : curve(std::move(g)) {}
  ENTITY_TYPE type() const override { return ENTITY_TYPE::curve2; }
};

class straight : public curve3 {
 public:
  using curve3::curve3;
  ENTITY_TYPE type() const override { return ENTITY_TYPE::straight; }
};

class circle : public curve3 {
 public:
  using curve3::curve3;
  ENTITY_TYPE type() const override { return ENTITY_TYPE::circle; }
};

class straight2 : public curve2 {
 public:
  using curve2::curve2;
  ENTITY_TYPE type() const override { return ENTITY_TYPE::straight2; }
};

class circle2 : public curve2 {
 public:
  using curve2::curve2;
  ENTITY_TYPE type() const override { return ENTITY_TYPE::circle2; }
};

class plane;
class bspline_cv2;

// A 3D B-spline in the kernel's form: n_cp control points, order k (degree
// + 1) and n_cp + k knots, non-decreasing. A periodic spline is given
// unwrapped: its first k - 1 control points repeat at the end.
class bspline_cv : public curve3 {
 public:
  // Parametrisation characters (open_closed_periodic).
  static constexpr int open = 0, closed = 1, periodic = 2;

  // From the kernel's data. Data the kernel rejects (sizes that do not fit,
  // decreasing knots, a knot repeated more than the order allows) give a
  // spline whose bspl_check_result() is non-zero; it must not be evaluated.
  bspline_cv(const std::vector<POSITION3>& control, const std::vector<double>& knots, int order, int par_char);
  // The 2D spline on the plane: its (x, y) along the plane's x and y axes.
  bspline_cv(const plane& on, const bspline_cv2& spline);
  explicit bspline_cv(std::shared_ptr<const geom> g);

  ENTITY_TYPE type() const override { return ENTITY_TYPE::bspline_cv; }
  const std::vector<double>& knots() const { return knots_; }
  int order() const { return order_; }
  const std::vector<POSITION3>& control() const { return control_; }
  bool is_rational() const { return rational_; }
  int open_closed_periodic() const { return par_char_; }
  int bspl_check_result() const { return check_; }

 private:
  void read_kernel();
  std::vector<double> knots_;
  std::vector<POSITION3> control_;
  int order_ = 0;
  bool rational_ = false;
  int par_char_ = open;
  int check_ = 0;
};

// A B-spline in a workplane's 2D space; control points have z = 0.
class bspline_cv2 : public curve2 {
 public:
  explicit bspline_cv2(std::shared_ptr<const geom> g);
  ENTITY_TYPE type() const override { return ENTITY_TYPE::bspline_cv2; }
  const std::vector<double>& knots() const { return knots_; }
  int order() const { return order_; }
  const std::vector<POSITION3>& control() const { return control_; }
  bool is_rational() const { return rational_; }

 private:
  std::vector<double> knots_;
  std::vector<POSITION3> control_;
  int order_ = 0;
  bool rational_ = false;
};

// ------------------------------------------------------------ planes, points and segments on curves

class plane {
 public:
  // x_dir is projected into the plane; geo_error when it is parallel to the normal.
  plane(const POSITION3& origin, const UNITVEC3& normal, const UNITVEC3& x_dir);
  const POSITION3& origin() const { return origin_; }
  const UNITVEC3& normal() const { return normal_; }
  const UNITVEC3& x_dir() const { return x_dir_; }

 private:
  POSITION3 origin_;
  UNITVEC3 normal_, x_dir_;
};

// The point of a curve at a parameter. An empty pt_on_cv (no curve) is a slot
// for an answer; asking it for a position is a geo_error.
class pt_on_cv {
 public:
  pt_on_cv() = default;
  pt_on_cv(const curve& cv, double t) : cv_(&cv), t_(t) {}
  const curve* cv() const { return cv_; }
  double param() const { return t_; }
  POSITION3 pos3() const;
  // The first derivative with respect to the parameter.
  VECTOR3 dt3() const;

 private:
  const curve* cv_ = nullptr;
  double t_ = 0;
};

// A bounded segment of a curve from a start to an end point-on-curve. The
// start parameter may exceed the end parameter on a line or a B-spline (the
// segment runs against its curve); on a circle the segment follows the
// circle's sense.
class arc_on_cv {
 public:
  static constexpr int bounded = 0, whole = 1;  // atype

  arc_on_cv(curve_ptr cv, double t_start, double t_end);
  // start and end must lie on cv (only their parameters are used).
  arc_on_cv(curve_ptr cv, const pt_on_cv& start, const pt_on_cv& end);

  const curve* cv() const { return cv_.get(); }
  const curve_ptr& cv_ptr() const { return cv_; }
  // The curve as a 3D curve; null for a 2D curve.
  const curve3* cv3() const;
  // whole when the segment is its whole closed curve (a full circle).
  int atype() const;
  const pt_on_cv& start() const { return start_; }
  const pt_on_cv& end() const { return end_; }
  // The segment as a B-spline (bspline_cv, or bspline_cv2 for a 2D curve)
  // running from start to end over its whole parameter range: exact for
  // lines, circles and B-splines, within tol for other curves. Nothing when
  // the kernel cannot make one.
  std::optional<arc_on_cv> bspline_segment(double tol) const;

 private:
  curve_ptr cv_;
  pt_on_cv start_, end_;
};
