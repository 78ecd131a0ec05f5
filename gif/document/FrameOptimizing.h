#pragma once

namespace lumaroll {

class TGIFSubImage;

// The optimizer's work on one frame, shared by the whole-document passes
// (TGIFOptimizer) and the frame-by-frame writer (TGIFStreamWriter), so both
// make the same frames.

// Turns transparency off where the frame uses no pixel of its transparent
// index. True when it did.
bool DropUnusedTransparency(TGIFSubImage& frame);

// Crops a transparent frame to its opaque pixels (frames restored to the
// background afterwards are left alone, since cropping them would shrink the
// area restored). True when the frame cropped to nothing.
bool CropFrameToOpaque(TGIFSubImage& frame);

// A frame that cropped to nothing but cannot be dropped (the picture
// before it would change) stays as one transparent pixel where it began.
void KeepAsOnePixel(TGIFSubImage& frame);

// Gives a dropped frame's display time to this frame (at most 65535).
void AddFrameDelay(TGIFSubImage& frame, int delay);
// Whether a frame's delay can take delay more (a GIF frame holds at most
// 655.35 s); a frame that cannot stays, so that no time is lost.
bool CanAddFrameDelay(const TGIFSubImage& frame, int delay);

// Removes the blocks that change nothing shown: comments, plain text,
// unknown application blocks, a looping block anywhere but on the first of
// several frames, and a control block that neither delays, nor makes a
// colour transparent, nor waits, nor disposes (any, for a lone frame; a
// delay stays even there). True
// when what is left is an empty frame without blocks, which goes.
bool CleanUpFrame(TGIFSubImage& frame, bool first, bool single);

} // namespace lumaroll
