// "StaticGraphic": a textured quad centred on its position, which can swell briefly ("Bump").
#pragma once

#include "Ctl3Base.h"
#include "I3dTexTable.h"
#include "SlSystem.h"

constexpr float kGraphicBumpTime = 0.25f;
constexpr float kGraphicBumpSwell = 0.2f;
constexpr float kGraphicDefaultSize = 0.1f;

class StaticGraphic : public EntClassOf<StaticGraphic, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "StaticGraphic";
    static constexpr int kPropertyCount = 12;
    static void DeclareProperties(VarDb* db);

    StaticGraphic();

    // Loads the texture named by the class data folder and textureName, releasing the one before.
    int Start() override;
    int Shutdown() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int SetColor(void* p) override;

    // The texture loads at Start.
    void SetTextureName(const char* name);
    void Bump();
    // 1 + 0.2 sin(4 pi t) while a bump runs, else 1.
    float BumpScale() const;

    char textureName[SL_PATH_SIZE] = {};
    float fadeOutPeriod = 0.0f;
    uint8_t mClamp = 1;
    I3dTexture mTexture = I3D_TEX_NONE;
    uint32_t mColor = 0xFFFFFFFF;
    float uvLeft = 0.0f, uvTop = 0.0f, uvRight = 1.0f, uvBottom = 1.0f;
    float mFadeLeft = 0.0f;
    uint8_t mFollowScreenFade = 1;
    uint8_t mSpare = 1;
    float mBumpTime = 0.0f;

  private:
    void ReleaseTexture();
};
