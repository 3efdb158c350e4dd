// A trial on scratch geometry: what a plug-in draws, sweeps or measures only
// to learn something (how far a size's section reaches, whether a size or a
// move would build) runs on a scratch copy of the model, and the model is
// then the very one it was: its items and geometry objects, so handles held
// across the trial (a preview's edges, a build's bodies) stay valid, its
// current part and workplane, and what readers worked out from it. Model
// checkpoints are not used: they are for a person's undo and a refused
// command's return.
#pragma once

#include <functional>

namespace host {

// Runs body on a scratch copy of the model and puts the model back as it
// was, also when body throws (what it throws is thrown on). What the body
// keeps of the scratch copy (a handle, a selection item) names nothing after.
void on_scratch_model(const std::function<void()>& body);

}  // namespace host
