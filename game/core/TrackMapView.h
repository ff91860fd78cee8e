// A track's map drawn over the whole screen with markers at world positions.
#pragma once

class TrackMapView
{
  public:
    TrackMapView();
    ~TrackMapView();
    TrackMapView(const TrackMapView&) = delete;
    TrackMapView& operator=(const TrackMapView&) = delete;

    int Load(const char* path);
    void Release();
    void DrawBackground();
    // textured < 0: a plain marker in the marker colour; else the map texture tinted by it.
    void DrawMarker(int textured, float x, float z, float size);

    int mTexture;
};
