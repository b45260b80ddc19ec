# The DDS reader, block codecs and image conversions without a device (defined once for both
# builds).
corvane_logic_tests(dds DdsReaderTest.cpp BcCodecTest.cpp ImageCodecTest.cpp
    LIBS corvane_dds_logic)
