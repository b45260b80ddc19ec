// The error-trace routine with its outputs captured: debugger line, box caption, text and
// buttons, the break on yes, error names, and bounded buffers for long input. No real box.
//
// The math header comes first on purpose: its result codes must agree with windows.h.
#include "platform/math/D3DXMath.h"

#include "platform/d3dx/DXTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the routine handed to its outputs; answer is what the captured box returns.
struct Captured {
    // The debugger text is appended to, while the box's text and caption are replaced by each new
    // box.
    std::string debugOutput, text, caption;
    UINT type = 0;
    int boxes = 0, breaks = 0;
    // No is the default, so a test gets a debugger break only by asking for one.
    int answer = IDNO;
};
// Global because the capture functions receive no context argument through which a test could pass
// its own object.
Captured captured;

void CaptureOutput(const char* text) { captured.debugOutput += text; }

int CaptureBox(const char* text, const char* caption, UINT type)
{
    ++captured.boxes;
    captured.text = text;
    captured.caption = caption;
    captured.type = type;
    return captured.answer;
}

void CaptureBreak() { ++captured.breaks; }

class DXTrace : public ::testing::Test {
protected:
    // Clears what the previous test captured before installing the hooks, and keeps the outputs
    // that were in place so TearDown can put them back. Without that, later code in the same
    // process would still call the capture functions.
    void SetUp() override
    {
        captured = Captured();
        DXTraceOutputs outputs;
        outputs.debugOutput = CaptureOutput;
        outputs.messageBox = CaptureBox;
        outputs.debugBreak = CaptureBreak;
        previous = SetDXTraceOutputs(outputs);
    }
    void TearDown() override { SetDXTraceOutputs(previous); }

    DXTraceOutputs previous;
};

// Cuts the error out of the box text: from "Line: 1\nError Code: E_NOTIMPL (0x80004001)\nDo
// you..." it returns "E_NOTIMPL (0x80004001)". A text without the key gives an empty string. If no
// line break follows, end is npos and the oversized length makes substr take the rest.
std::string ErrorCodeLine(const std::string& text)
{
    const std::string key = "Error Code: ";
    const size_t start = text.find(key);
    if (start == std::string::npos) return {};
    const size_t end = text.find('\n', start);
    return text.substr(start + key.size(), end - start - key.size());
}

TEST_F(DXTrace, CompileFailureReportAnsweredNo)
{
    // The routine returns the HRESULT it was given, so a caller can trace and return in one
    // statement.
    EXPECT_EQ(DXTraceA("D3D11Utils", 11, E_FAIL, "D3DX11CompileFromFile", true), E_FAIL);
    EXPECT_EQ(captured.debugOutput,
              "D3D11Utils(11): D3DX11CompileFromFile hr=E_FAIL (0x80004005)\n");
    EXPECT_EQ(captured.boxes, 1);
    EXPECT_EQ(captured.caption, "Unexpected error encountered");
    EXPECT_EQ(captured.text, "File: D3D11Utils\nLine: 11\nError Code: E_FAIL (0x80004005)\n"
                             "Calling: D3DX11CompileFromFile\nDo you want to debug the application?");
    EXPECT_EQ(captured.type, UINT(MB_YESNO | MB_ICONERROR));
    EXPECT_EQ(captured.breaks, 0);
}

TEST_F(DXTrace, YesBreaksIntoTheDebugger)
{
    captured.answer = IDYES;
    EXPECT_EQ(DXTraceA("D3D11Utils", 11, E_INVALIDARG, "D3DX11CompileFromFile", true),
              E_INVALIDARG);
    EXPECT_EQ(captured.boxes, 1);
    EXPECT_EQ(captured.breaks, 1);
}

TEST_F(DXTrace, WithoutBoxOnlyTheDebuggerLine)
{
    // Yes is prepared although no box may appear: a break here would mean the answer was asked for
    // or assumed.
    captured.answer = IDYES;
    EXPECT_EQ(DXTraceA("Scene", 7, DXGI_ERROR_DEVICE_REMOVED, "Present", false),
              DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(captured.debugOutput, "Scene(7): Present hr=DXGI_ERROR_DEVICE_REMOVED (0x887a0005)\n");
    EXPECT_EQ(captured.boxes, 0);
    EXPECT_EQ(captured.breaks, 0);
}

TEST_F(DXTrace, NoFileNoMessage)
{
    // The debugger line loses its "file(line): " prefix along with the message, while the box
    // keeps an empty File entry and the line number.
    DXTraceA(nullptr, 3, E_OUTOFMEMORY, nullptr, true);
    EXPECT_EQ(captured.debugOutput, "hr=E_OUTOFMEMORY (0x8007000e)\n");
    EXPECT_EQ(captured.text, "File: \nLine: 3\nError Code: E_OUTOFMEMORY (0x8007000e)\n"
                             "Do you want to debug the application?");
    // Only the box text is checked, since debugOutput now holds the lines of both calls.
    DXTraceA("f", 4, E_OUTOFMEMORY, "", true);
    EXPECT_EQ(captured.text.find("Calling"), std::string::npos) << "an empty message is no call";
}

TEST_F(DXTrace, ErrorNames)
{
    const struct {
        HRESULT hr;
        const char* expected;
    } cases[] = {
        {HRESULT(0x80070002), "ERROR_FILE_NOT_FOUND (0x80070002)"},
        {E_NOTIMPL, "E_NOTIMPL (0x80004001)"},
        {D3D11_ERROR_FILE_NOT_FOUND, "D3D11_ERROR_FILE_NOT_FOUND (0x887c0002)"},
        {DXGI_ERROR_UNSUPPORTED, "DXGI_ERROR_UNSUPPORTED (0x887a0004)"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL (0x8876086c)"},
        {HRESULT(0x8BAD0001), "Unknown (0x8bad0001)"},
    };
    for (const auto& c : cases) {
        // The box must be requested, because the error name is read from the captured box text.
        DXTraceA("f", 1, c.hr, "m", true);
        EXPECT_EQ(ErrorCodeLine(captured.text), c.expected);
    }
}

TEST_F(DXTrace, OtherSystemErrorsUseTheSystemText)
{
    // Access denied is not in the routine's own table: the system's text, on one line.
    DXTraceA("f", 1, HRESULT(0x80070005), nullptr, true);
    const std::string line = ErrorCodeLine(captured.text);
    EXPECT_EQ(line.find("Unknown"), std::string::npos) << line;
    EXPECT_NE(line.rfind(" (0x80070005)"), std::string::npos) << line;
    // Something must stand before the code, but the wording is left open because it depends on the
    // system's language.
    EXPECT_GT(line.size(), std::string(" (0x80070005)").size()) << line;
    // System messages normally end in CR LF. The helper cuts at the line feed, so a carriage
    // return left behind would still be visible here.
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

TEST_F(DXTrace, LongFileAndMessageAreCutButTheCodeSurvives)
{
    const std::string file(5000, 'F'), message(5000, 'M');
    DXTraceA(file.c_str(), 42, E_FAIL, message.c_str(), true);
    EXPECT_LT(captured.debugOutput.size(), 1280u);
    // The line number comes after the file name, so finding it shows that the long name was
    // shortened by itself and did not push out what follows.
    EXPECT_NE(captured.debugOutput.find("(42): "), std::string::npos);
    EXPECT_NE(captured.debugOutput.find("hr=E_FAIL (0x80004005)\n"), std::string::npos);
    EXPECT_LT(captured.text.size(), 1280u);
    // In the box the code stands between the two long inputs and the question comes last, so both
    // inputs have to be cut for all of it to fit.
    EXPECT_EQ(ErrorCodeLine(captured.text), "E_FAIL (0x80004005)");
    EXPECT_NE(captured.text.find("Do you want to debug the application?"), std::string::npos);
}

} // namespace
