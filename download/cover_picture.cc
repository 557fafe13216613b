/*
 * Holds one cover bitmap and its side behind a mutex, so one thread can set them while another
 * reads them.
 */
#include "download/cover_picture.h"

HBITMAP CCoverPicture::Bitmap() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<HBITMAP>(m_bitmap.Get());
}

// Only the first non-null bitmap is kept; null and every later offer return false.
bool CCoverPicture::Offer(HBITMAP bitmap)
{
    CGdiObject offered(bitmap);
    std::lock_guard<std::mutex> hold(m_lock);
    if (!offered || m_bitmap)
        return false;
    m_bitmap = std::move(offered);
    return true;
}

int CCoverPicture::Side() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_side;
}

void CCoverPicture::SetSide(int side)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_side = side;
}
