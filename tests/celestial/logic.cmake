# The star catalogue reader, brightness mapping and sky cut over the generator's variants, and the
# grid and constellation geometry and the display switches (defined once for both builds).
corvane_logic_tests(celestial
    StarCatalogueTest.cpp CelestialGeometryTest.cpp
    LIBS corvane_celestial_logic celgen_sky)
