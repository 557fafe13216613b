#pragma once
// The picture that a title's row shows. It is decoded on the post-download
// worker, never on the window's thread, and handed over once: the row may
// be drawing it at any moment, so a picture once given is never replaced.
// Shared between the entry and the worker's pending looks, so that an entry
// removed meanwhile leaves the worker nothing dangling.
#include "win/scoped_handle.h"

#include <mutex>

class CCoverPicture {
public:
    // The picture, or null while there is none (the row shows its placeholder).
    HBITMAP Bitmap() const;
    // Keeps bitmap, which it then owns, when there is no picture yet;
    // otherwise deletes it. True when kept.
    bool Offer(HBITMAP bitmap);

    // The side of the square picture that the row wants.
    int Side() const;
    void SetSide(int side);

private:
    mutable std::mutex m_lock;
    CGdiObject m_bitmap;
    int m_side = 80;
};
