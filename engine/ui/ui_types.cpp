// Registration of the UI component types: one list, called by the app.
#include "engine/ui/ui_subsystem.h"

#include "engine/render/render_assets.h"

namespace ic::ui {

namespace {

// Shared by Button, Slider and Toggle, so the three controls use the same scene keys for state
// colours and interactability. The member pointers name the base class Selectable, so T has to
// derive from it.
template <class T> void AddSelectableFields(TypeBuilder<T>& b) {
    b.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("hoverColor", &Selectable::hoverColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}

// The same idea for Image and Text: both take their colour and raycast flag from Graphic, and a
// field added here appears on both.
template <class T> void AddGraphicFields(TypeBuilder<T>& b) {
    b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

} // namespace

// Enums go in first, then the components whose fields use them, then the loaders for the assets
// those fields refer to. The quoted names are the keys by which scene data and bindings reach the
// members, so renaming one breaks data that uses the old key.
void RegisterUITypes() {
    Registry& r = Registry::Get();
    r.Enum<FillMethod>("FillMethod", {{"None", FillMethod::None},
                                      {"Horizontal", FillMethod::Horizontal},
                                      {"Vertical", FillMethod::Vertical},
                                      {"Radial360", FillMethod::Radial360}});
    r.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                      {"UpperCenter", TextAnchor::UpperCenter},
                                      {"UpperRight", TextAnchor::UpperRight},
                                      {"MiddleLeft", TextAnchor::MiddleLeft},
                                      {"MiddleCenter", TextAnchor::MiddleCenter},
                                      {"MiddleRight", TextAnchor::MiddleRight},
                                      {"LowerLeft", TextAnchor::LowerLeft},
                                      {"LowerCenter", TextAnchor::LowerCenter},
                                      {"LowerRight", TextAnchor::LowerRight}});
    r.Enum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                {"RightToLeft", SliderDirection::RightToLeft},
                                                {"BottomToTop", SliderDirection::BottomToTop},
                                                {"TopToBottom", SliderDirection::TopToBottom}});

    // The limits are attached to the fields themselves. Above(0) excludes zero as well as negative
    // values for the reference resolution and the scale factor, while AtLeast(1) on the Text font
    // size below lets 1 itself through.
    r.Component<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
        .Field("referenceResolution", &Canvas::referenceResolution, Above(0))
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, InRange(0, 1))
        .Field("scaleFactor", &Canvas::scaleFactor, Above(0));

    r.Component<UIRect>("UIRect")
        .Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("sizeDelta", &UIRect::sizeDelta);

    // The builder is kept in a variable because the shared Graphic fields are added by a separate
    // call before the chain goes on with the fields of Image.
    auto image = r.Component<Image>("Image");
    AddGraphicFields(image);
    // The fill amount is a property, so loading goes through setFillAmount instead of writing a
    // member. The handler SetFillAmount is bound to that same function, which gives bindings and
    // scene data one path.
    image.Field("texture", &Image::texture)
        .Property("fillAmount", &Image::fillAmount, &Image::setFillAmount, InRange(0, 1))
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Handler("SetFillAmount", &Image::setFillAmount);

    // The text can be set in two ways: as a plain field, and by name through the handler SetText.
    auto text = r.Component<Text>("Text");
    AddGraphicFields(text);
    text.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize, AtLeast(1))
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("wordWrap", &Text::wordWrap)
        .Handler("SetText", &Text::SetText);

    auto button = r.Component<Button>("Button");
    AddSelectableFields(button);
    // onClick is the list of bindings held by the button; InvokeOnClick is the handler through
    // which another binding can trigger this button by name.
    button.Field("onClick", &Button::onClick).Handler("InvokeOnClick", &Button::InvokeOnClick);

    // Scene fields are read in key order (maxValue, minValue, value, wholeNumbers):
    // the range is set before the value, and every setter clamps the value again.
    auto slider = r.Component<Slider>("Slider");
    AddSelectableFields(slider);
    // The value is loaded through SetValueWithoutNotify, whereas the handler SetValue goes through
    // setValue. Keep the two apart, so that reading a scene does not count as a change made by the
    // player.
    slider.Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Property("minValue", &Slider::minValue, &Slider::setMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValueWithoutNotify)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Handler("SetValue", &Slider::setValue);

    auto toggle = r.Component<Toggle>("Toggle");
    AddSelectableFields(toggle);
    // Follows the slider's pattern: scene data sets isOn through the variant without notification,
    // and bindings call setIsOn.
    toggle.Field("graphic", &Toggle::graphic)
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Handler("SetIsOn", &Toggle::setIsOn);

    RegisterRenderAssetLoaders(); // textures of images
}

} // namespace ic::ui
