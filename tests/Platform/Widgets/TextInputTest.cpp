#include "Platform/Widgets/TextInput.h"
#include "WidgetFixture.h"

using namespace WidgetTesting;
using Platform::Input::KeyCode;

TEST_F(WidgetTest, TextInputEditsWhileSelected)
{
    NodeHandle node = AddImage(*canvasNode, "email", 500, 500, 400, 60);
    auto& field = node->AddComponent<TextInput>();
    NodeHandle label = node->CreateChild("label");
    auto& shown = label->AddComponent<Text>();
    field.SetTextComponent(&shown);
    field.SetCharacterLimit(6);
    std::vector<std::string> ended;
    field.OnEndEdit().Add([&](const std::string& t) { ended.push_back(t); });

    // Typing before it is selected does nothing.
    source.Text(At(1), "x");
    Frames(1);
    EXPECT_EQ(field.GetText(), "");

    source.Click(At(1), {500, 500});
    source.Text(At(2), "ab\n\tc\xC3\xA9");  // line breaks and tabs are dropped, é is one code point
    source.KeyPress(At(3), KeyCode::Backspace, 1);
    source.Text(At(4), "defgh");  // cut at 6 code points
    Frames(4);
    EXPECT_TRUE(field.IsFocused());
    EXPECT_EQ(field.GetText(), "abcdef");
    EXPECT_EQ(shown.GetText(), "abcdef");

    source.KeyPress(At(1), KeyCode::Return, 1);
    Frames(1);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"abcdef"});

    // Escape restores the text it had when editing began.
    field.SetContentType(ContentType::Password);
    source.Click(At(1), {500, 500});
    source.KeyPress(At(2), KeyCode::Backspace, 1);
    Frames(2);
    EXPECT_EQ(shown.GetText(), "*****");
    source.KeyPress(At(1), KeyCode::Escape, 1);
    Frames(1);
    EXPECT_EQ(field.GetText(), "abcdef");
    EXPECT_FALSE(field.IsFocused());
}
