"""Writes a long IRC output of Gaussian 16 or ORCA of about SIZE megabytes:
N points per branch, each with the lines such a program prints around a
point (SCF cycles, an orientation table, a point block), and the run's
summary, so that the reader meets the lines of a real long path. The
energies follow a smooth double well, and the summary agrees with the
points; the number of points the reader must find is printed.

    python3 make_irc.py gaussian|orca SIZE OUT
"""
import sys

ATOMS = [(6, 0.042072, 0.615422, 0.0), (7, 0.042072, -0.553661, 0.0), (1, -1.085508, 0.365031, 0.0)] * 4


def energy(k, n):
    x = k / n
    return -92.791954 - 0.06 * x * x + 0.02 * x ** 4


def gaussian_point(k, n, path):
    e = energy(k if path == 1 else -k, n)
    s = []
    for c in range(1, 9):  # the SCF cycles of the point
        s.append(f" Cycle {c:3d}  Pass 1  IDiag  1:\n E= {e + 1e-5 / c:.12f} Delta-E= {-1e-6 / c:.12f} Rises=F Damp=F\n")
    s.append("                          Input orientation:\n")
    s.append(" ---------------------------------------------------------------------\n")
    s.append(" Center     Atomic      Atomic             Coordinates (Angstroms)\n")
    s.append(" Number     Number       Type             X           Y           Z\n")
    s.append(" ---------------------------------------------------------------------\n")
    for i, (z, x, y, w) in enumerate(ATOMS, 1):
        s.append(f"      {i:2d}          {z}           0     {x + 1e-4 * k:10.6f}  {y:10.6f}  {w + i:10.6f}\n")
    s.append(" ---------------------------------------------------------------------\n")
    s.append(f" SCF Done:  E(RHF) =  {e:.10f}     A.U. after    9 cycles\n")
    s.append(" IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC\n")
    s.append(f" Point Number: {k:4d}          Path Number:   {path}\n")
    if k > 0:
        s.append(f"   CHANGE IN THE REACTION COORDINATE =    0.01000\n")
        s.append(f"   NET REACTION COORDINATE UP TO THIS POINT = {0.01 * k:10.5f}\n")
        s.append(f"  # OF POINTS ALONG THE PATH = {k:4d}\n")
    return "".join(s)


def gaussian(n):
    out = [" Entering Gaussian System, Link 0=g16\n Gaussian 16:  ES64L-G16RevC.01  3-Jul-2019\n",
           " #p hf/6-31g(d) irc=(calcfc,maxpoints=100000,stepsize=1)\n Follow reaction path in both directions.\n"]
    for k in range(0, n + 1):
        out.append(gaussian_point(k, n, 1))
    out.append(" PES minimum detected on this side of the pathway.\n Calculation of FORWARD path complete.\n")
    for k in range(1, n + 1):
        out.append(gaussian_point(k, n, 2))
    out.append(" PES minimum detected on this side of the pathway.\n Calculation of REVERSE path complete.\n")
    out.append(" Reaction path calculation complete.\n\n Energies reported relative to the TS energy of    -92.791954\n")
    out.append(" --------------------------------------------------------------------------\n")
    out.append("                      Summary of reaction path following\n")
    out.append(" --------------------------------------------------------------------------\n")
    out.append("                         Energy   RxCoord\n")
    for i, k in enumerate(range(-n, n + 1), 1):
        out.append(f"   {i:6d}  {energy(k, n) + 92.791954:10.5f}  {0.01 * k:10.5f}\n")
    out.append(" --------------------------------------------------------------------------\n")
    out.append(f" Total number of points: {2 * n}\n Normal termination of Gaussian 16 at Mon Dec 14 05:40:00 2026.\n")
    return out


def orca_row(i, e, ts):
    return f"{i:4d}     {e:.6f}   {(e - ts) * 627.509474:10.6f}    0.001000  0.000500\n"


def orca_iteration_noise(e):
    s = ["------------------------------------------------------------\n"]
    for c in range(1, 10):  # the SCF iterations of an IRC step: seven columns, not rows of the path
        s.append(f"  {c:3d}   {e + 1e-5 / c:.10f}   {-1e-6 / c:.10f}  0.00012345  0.00001234  0.0012345  0.7000\n")
    s.append("               *****************************************************\n")
    s.append("               *                     SUCCESS                       *\n")
    s.append("               *****************************************************\n")
    s.append(f"Total Energy       :       {e:.8f} Eh           -53544.12345 eV\n")
    return "".join(s)


def orca(n):
    ts = round(energy(0, n), 6)
    out = ["                                 * O   R   C   A *\n",
           "                         Program Version 5.0.3 -  RELEASE  -\n",
           "|  1> ! HF 6-31G(d) IRC\n",
           f"FINAL SINGLE POINT ENERGY     {energy(0, n):.12f}\n",
           "                  Intrinsic Reaction Coordinate Calculation\n",
           "Storing full IRC trajectory in      .... big_IRC_Full_trj.xyz\n"]
    for name, sign in (("FORWARD", 1), ("BACKWARD", -1)):
        out.append("         *************************************************************\n")
        out.append(f"         *                          {name} IRC                      *\n")
        out.append("         *************************************************************\n")
        out.append("Iteration    E(Eh)      dE(kcal/mol)  max(|G|)   RMS(G) \n")
        out.append("Convergence thresholds                0.002000  0.000500            \n")
        for i in range(n):
            e = round(energy(sign * (i + 1), n), 6)
            out.append(orca_iteration_noise(e))
            out.append(orca_row(i, e, ts))
        out.append("                      ***********************HURRAY********************\n")
        out.append("                      ***            THE IRC HAS CONVERGED          ***\n")
    out.append("                       IRC PATH SUMMARY              \nAll gradients are in Eh/Bohr.\n\n")
    out.append("Step        E(Eh)      dE(kcal/mol)  max(|G|)   RMS(G) \n")
    for i, k in enumerate(range(-n, n + 1), 1):
        out.append(orca_row(i, round(energy(k, n), 6), ts).rstrip("\n") + (" <= TS\n" if k == 0 else "\n"))
    out.append("\nTimings for individual modules:\n                             ****ORCA TERMINATED NORMALLY****\n")
    return out


def main():
    program, size, path = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    # Points per branch for the size: one point's text, measured.
    one = len(gaussian_point(5, 10, 1)) if program == "gaussian" else len(orca_iteration_noise(-92.0)) + 60
    n = max(10, int(size * 1e6 / (2 * one + 40)))
    text = gaussian(n) if program == "gaussian" else orca(n)
    with open(path, "w") as f:
        f.writelines(text)
    print(2 * n + 1)


main()
