# The mesh copy's rules and the vessel's rules over plain records (defined once for both
# builds).
corvane_logic_tests(mesh MeshModelTest.cpp VesselRulesTest.cpp LIBS corvane_mesh_logic)
